// The frame-buffer host's files as the Context page's commands write them,
// after a render of a sample scene: the frame buffer saved, cleared and
// loaded back unchanged, and the developed image in its three depths,
// checked by an outside reader (ImageMagick's identify, natively).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "app/context.h"
#include "app/dsi.h"
#include "app/held_images_testing.h"
#include "foundation/image/img.h"
#include "foundation/progress.h"
#include "render/engine/engine.h"
#include "render/scene/scene.h"
#include "testing/give_up_after.h"
#include "testing/hang_guard.h"
#include "testing/quick_render.h"
#include "testing/temp_folder.h"
#include "testing/test_data_dir.h"
#include "testing/trace_lines.h"

namespace {

class ContextExport : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        // Every reading a millisecond on: the finish test runs every
        // thousand samples of worker 0.
        host.set_tick_source([this] { return ++ticks; });
        host.attach(&engine, at("scene.lvx").c_str(), &trace);
        lvx_scene_c& scene = engine.scene();
        const std::filesystem::path sample = std::filesystem::path(lvx_test_data_dir) / "scenes/outdoor/outdoor.lvx";
        ASSERT_TRUE(scene.load(sample.string().c_str(), &trace)) << trace.text();
        make_quick_render(scene);
        engine.start(at("").c_str(), &trace, &host);
        ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
        ASSERT_EQ(trace.error_count, 0) << trace.text();
    }

    std::atomic<int32_t> ticks{0};
    trace_lines_c trace;
    lvx_engine_c engine;
    lx_context_c host{nullptr, true};
};

TEST_F(ContextExport, saved_frame_buffer_comes_back_byte_identical_after_a_clear) {
    const uint64_t samples = host.frame()->total_samples();
    ASSERT_GT(samples, 0u);
    ASSERT_TRUE(host.save_dsi(at("saved.dsi").c_str()));
    host.clear(true);
    EXPECT_EQ(host.frame()->total_samples(), 0u);
    ASSERT_TRUE(host.save_dsi(at("cleared.dsi").c_str()));
    EXPECT_NE(read("cleared.dsi"), read("saved.dsi"));

    ASSERT_TRUE(host.load_dsi(at("saved.dsi").c_str()));
    EXPECT_EQ(host.frame()->total_samples(), samples);
    ASSERT_TRUE(host.save_dsi(at("again.dsi").c_str()));
    EXPECT_EQ(read("again.dsi"), read("saved.dsi"));
    // The display and the thumbnail were developed from the loaded frame.
    const img_c* shown = host.display_image();
    ASSERT_NE(shown, nullptr);
    const int32_t n = shown->w() * shown->h();
    int32_t lit = 0;
    for (int32_t i = 0; i < n * 3; ++i) lit += shown->buffer[i] != 0;
    EXPECT_GT(lit, n);
    ASSERT_NE(host.blending_image(), nullptr);
}

TEST_F(ContextExport, images_open_in_an_outside_reader_with_their_depth) {
    const struct {
        const char* name;
        bool (lx_context_c::*save)(const char*, str_c*, progress_c*);
        const char* seen;  // format, channels and depth as identify reports them
    } cases[] = {
        {"rgb8.png", &lx_context_c::save_rgb8, "PNG srgb 8"},
        {"rgb8.jpg", &lx_context_c::save_rgb8, "JPEG srgb 8"},
        {"rgb16.png", &lx_context_c::save_rgb16, "PNG srgb 16"},
        {"rgb16.tif", &lx_context_c::save_rgb16, "TIFF srgb 16"},
        {"rgb32f.tif", &lx_context_c::save_rgb32f, "TIFF srgb 32"},
        {"rgb32f.hdr", &lx_context_c::save_rgb32f, "HDR rgb 16"},
    };
    // The display's size, the render's resolution.
    const std::string size =
        std::to_string(host.display_image()->w()) + " " + std::to_string(host.display_image()->h());
    for (const auto& c : cases) {
        ASSERT_TRUE((host.*c.save)(at(c.name).c_str(), nullptr, nullptr)) << c.name;
        img_c back;
        ASSERT_TRUE(back.load(at(c.name).c_str())) << c.name;
        EXPECT_EQ(std::to_string(back.w()) + " " + std::to_string(back.h()), size) << c.name;
    }
    // A folder that does not exist: the saves say so, with a reason.
    for (const auto& c : cases) {
        str_c why;
        EXPECT_FALSE((host.*c.save)(at(std::string("missing/") + c.name).c_str(), &why, nullptr)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    str_c why;
    EXPECT_FALSE(host.save_dsi(at("missing/a.dsi").c_str(), &why));
    EXPECT_FALSE(why.empty());
#ifdef _WIN32
    GTEST_SKIP() << "identify is run by the native build";
#else
    if (std::system("identify -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's identify is absent";
    for (const auto& c : cases) {
        const std::string command = "identify -format '%m %[channels] %z/%w %h' '" + at(c.name) + "' 2>&1";
        std::FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char text[256] = {};
        const size_t n = std::fread(text, 1, sizeof text - 1, pipe);
        pclose(pipe);
        EXPECT_EQ(std::string(text, n), std::string(c.seen) + "/" + size) << c.name;
    }
#endif
}

// A save asked to give up (before it has the image, while another thread
// holds the image, at the first piece its progress counts, once all its
// bytes are written) writes nothing: the old file stays byte for byte with
// nothing beside it, and the save says it was cancelled. The first piece
// counted is a row of the develop for the 16 and 32-bit images, which then
// goes no further, the header for the frame buffer, whose pieces after it
// are not written, and the first bytes for the 8-bit image.
TEST_F(ContextExport, a_cancelled_save_keeps_the_old_file_and_says_so) {
    const struct {
        const char* name;
        bool (lx_context_c::*save)(const char*, str_c*, progress_c*);
        bool counts_whole;  // its first pieces are counted against a whole it knows
    } cases[] = {
        {"rgb8.png", &lx_context_c::save_rgb8, false},
        {"rgb16.tif", &lx_context_c::save_rgb16, true},
        {"rgb32f.hdr", &lx_context_c::save_rgb32f, true},
        {"frame.dsi", &lx_context_c::save_dsi, true},
    };
    enum when_t { before, waiting, first_piece, all_bytes };
    const char* const said[] = {"before it has the image", "while it waits for the image", "at its first piece",
                                "once all its bytes are written"};
    const std::filesystem::path folder = root / "saves";
    const std::string old_bytes = "the picture the user keeps";
    for (const auto& c : cases) {
        const std::string path = (folder / c.name).string();
        std::filesystem::create_directories(folder);
        ASSERT_TRUE((host.*c.save)(path.c_str(), nullptr, nullptr)) << c.name;
        const auto size = int64_t(std::filesystem::file_size(path));
        write(std::string("saves/") + c.name, old_bytes);
        for (const when_t when : {before, waiting, first_piece, all_bytes}) {
            SCOPED_TRACE(std::string(c.name) + " cancelled " + said[when] + " (" + std::to_string(size) + " bytes)");
            give_up_after_c progress(when == first_piece ? 0 : when == all_bytes ? size - 1 : INT64_MAX);
            if (when == before) progress.cancel();
            str_c why;
            bool saved = true;
            const auto save = [&] { saved = (host.*c.save)(path.c_str(), &why, &progress); };
            if (when == waiting) {
                held_images_c held(host);
                EXPECT_TRUE(returns_while_held(held, [&] {
                    std::thread cancelling([&] { progress.cancel(); });
                    save();
                    cancelling.join();
                })) << "the save waited for the image past its cancel";
            } else {
                save();
            }
            EXPECT_FALSE(saved);
            EXPECT_STREQ(why.c_str(), progress_cancelled_why);
            EXPECT_EQ(read(std::string("saves/") + c.name), old_bytes);
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
                      1);
            if (when == first_piece && c.counts_whole) {
                EXPECT_LT(progress.done(), progress.total()) << "it went on after the cancel";
            }
        }
        std::filesystem::remove_all(folder);
    }
}

}  // namespace
