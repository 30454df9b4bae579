// Frame-buffer files written while workers add samples: each holds, for
// every pixel, exactly the light of the samples it counts.

#include "app/context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/dsi.h"
#include "foundation/os.h"
#include "render/engine/engine.h"
#include "render/frame/frame.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"
#include "testing/failing_save.h"
#include "testing/hang_guard.h"
#include "testing/poll_until.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace {

// Counts what the status bar is told of outputs that failed.
class output_note_view_c : public lx_context_view_c {
public:
    void show_output_failed(bool failed, const char* why) override {
        (failed ? failures : clears).fetch_add(1);
        if (failed) reason = why;
    }
    std::atomic<int32_t> failures{0};
    std::string reason;  // the last failure's
    std::atomic<int32_t> clears{0};
};

class ContextSave : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        host.attach(&engine, at("scene.lvx").c_str(), &trace);
        auto& resolution =
            *static_cast<lvx_resolution_c*>(engine.scene().output_block.custom_data(OUTPUT_RESOLUTION));
        resolution.qty_block.set_int(RESOLUTION_QUALITY, RENDER_QUALITY_DRAFT);
    }

    // A frame of one light layer, side pixels a side, not supersampled.
    void create_frame(int32_t side) {
        channel_enables_t enables{};
        enables.channel[FRAME_CHANNEL_LAYER0] = 1;
        ASSERT_TRUE(host.create_frame(side, side, &enables));
        ASSERT_EQ(host.frame()->supersampling(), 1);
    }

    // A sample that brings 1 through each of the two paths: the camera
    // subpaths' light, then a light subpath's through the film, then its
    // count.
    void sample(int32_t worker, int32_t x, int32_t y) {
        host.add_color(worker, FRAME_CHANNEL_LAYER0, x, y, color3_t{{1, 1, 1}});
        host.add_splat(worker, FRAME_CHANNEL_LAYER0, x, y, color3_t{{1, 1, 1}});
        host.sample_done(worker, x, y);
    }

    lvx_engine_c engine;
    trace_lines_c trace;
    output_note_view_c view;
    lx_context_c host{&view};
};

// Three workers add samples of known light, each in two calls (the camera
// subpaths' light, then a light subpath's through the film) before its
// count, while the Save command (another thread) and worker 0's autosave
// write the frame. A pixel's light read back is its count, twice over in
// the channels older readers take, and the file's total their sum.
TEST_F(ContextSave, files_written_while_workers_add_hold_each_pixel_s_light_with_its_count) {
    constexpr int32_t side = 32;
    create_frame(side);
    if (HasFatalFailure()) return;
    sample(0, 0, 0);  // worker 0's clock starts
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> added{0};
    std::vector<std::thread> workers;
    for (int32_t w = 1; w <= 3; ++w)
        workers.emplace_back([&, w] {
            for (uint32_t i = uint32_t(w) * 7919; !stop.load(std::memory_order_relaxed); i += 13) {
                const auto x = static_cast<int32_t>(i % side), y = static_cast<int32_t>(i / side % side);
                sample(w, x, y);
                added.fetch_add(1, std::memory_order_relaxed);
            }
        });
    const auto deadline = std::chrono::steady_clock::now() + hang_guard_left();
    for (int32_t round = 0; round < 6; ++round) {
        // Each save begins with the workers under way.
        const uint64_t before = added.load();
        while (added.load() < before + 2000 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::string path = at("saved.dsi");
        if (round % 2 == 0) {
            ASSERT_TRUE(host.save_dsi(path.c_str()));
        } else {
            host.force_autosave();
            sample(0, 0, 0);
            path = at("autosave.dsi");
        }
        frame_c back;
        dsi_read_info_t info;
        ASSERT_TRUE(dsi_read(back, path.c_str(), &info)) << round << " " << info.error.c_str();
        std::string bytes = read_file_bytes(path);
        int64_t wrong = 0;
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x) {
                const float n = float(back.pixel_samples(x, y));
                // Compact storage: the pixel's own Y, in the file's rows.
                float sum;
                std::memcpy(&sum, bytes.data() + 246 + (size_t(y) * side * 6 + (size_t(x >> 1) * 3 + (x & 1)) * 4), 4);
                if (back.channel(FRAME_CHANNEL_LAYER0)->get(x, y)[1] != n ||
                    back.splat_channel(FRAME_CHANNEL_LAYER0)->get(x, y)[1] != n || sum != 2 * n)
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "round " << round << " at " << back.total_samples() << " samples";
        EXPECT_GT(back.total_samples(), before);
    }
    stop.store(true);
    for (std::thread& t : workers) t.join();
}

// A save that cannot be written says so, the Save command's by its result
// and an autosave's in the render log, and lets the workers go on.
TEST_F(ContextSave, a_failed_save_is_reported_and_the_workers_go_on) {
    constexpr int32_t side = 32;
    create_frame(side);
    if (HasFatalFailure()) return;
    sample(0, 0, 0);  // worker 0's clock starts
    // Folders where the files would go: neither opens as a file.
    ASSERT_TRUE(std::filesystem::create_directory(root / "saved.dsi"));
    ASSERT_TRUE(std::filesystem::create_directory(root / "autosave.dsi"));
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> added{0};
    std::thread worker([&] {
        for (uint32_t i = 0; !stop.load(std::memory_order_relaxed); ++i) {
            sample(1, static_cast<int32_t>(i % side), static_cast<int32_t>(i / side % side));
            added.fetch_add(1, std::memory_order_relaxed);
        }
    });
    EXPECT_FALSE(host.save_dsi(at("saved.dsi").c_str()));
    // A full disk (the test's failing stream): the system's words.
    const std::string words = failing_write_words();
    str_c why;
    file_save_fail_writes_after(1000);
    EXPECT_FALSE(host.save_dsi(at("full.dsi").c_str(), &why));
    EXPECT_EQ(std::string(why.c_str()), "the file could not be written (" + words + ")");
#ifndef _WIN32
    // Opens, then the first piece fails for want of space.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(host.save_dsi("/dev/full"));
    }
#endif
    host.force_autosave();
    sample(0, 0, 0);
    // Which file, and why; the status bar told once, whatever the autosaves.
    const std::string log = trace.text();
    const size_t error = log.find("the frame buffer could not be written to " + at("autosave.dsi") + ": it is a folder");
    EXPECT_NE(error, std::string::npos) << log;
    EXPECT_NE(log.find("\nFailed!\n", error), std::string::npos) << log;
    EXPECT_EQ(log.find("Done!"), std::string::npos) << log;
    EXPECT_EQ(view.failures, 1);
    EXPECT_EQ(view.reason, "it is a folder");
    host.force_autosave();
    sample(0, 0, 0);
    EXPECT_NE(trace.text().find("it is a folder", error + 1), std::string::npos) << trace.text();
    EXPECT_EQ(view.failures, 1);
    const uint64_t after = added.load();
    EXPECT_TRUE(poll_until([&] { return added.load() > after + 100; })) << "the workers stay held";
    stop.store(true);
    worker.join();
}

// A fresh install has none of the default output folders: the outputs
// make theirs, and a new render clears the status bar's note of a failure.
TEST_F(ContextSave, outputs_make_their_missing_folders) {
    create_frame(8);
    if (HasFatalFailure()) return;
    sample(0, 1, 1);
    pblock_c& output = engine.scene().output_block;
    output.set_int(OUTPUT_USE_DSI, 1);
    output.set_text(OUTPUT_DSI, at("fresh/frames/out.dsi").c_str());
    output.set_int(OUTPUT_USE_RGB, 1);
    output.set_text(OUTPUT_RGB, at("fresh/images/out.png").c_str());
    EXPECT_TRUE(host.save_outputs(1)) << trace.text();
    EXPECT_TRUE(std::filesystem::is_regular_file(root / "fresh" / "frames" / "out.dsi"));
    EXPECT_TRUE(std::filesystem::is_regular_file(root / "fresh" / "images" / "out_001_color.png"));
    EXPECT_EQ(view.failures, 0);

    // A file where the folder should be: the reason, the note, and the note
    // cleared by the next render's frame.
    output.set_text(OUTPUT_DSI, at("blocked/sub/out.dsi").c_str());
    write("blocked/sub", "a file");
    EXPECT_FALSE(host.save_outputs(2));
    EXPECT_NE(trace.text().find("its folder"), std::string::npos) << trace.text();
    EXPECT_EQ(view.failures, 1);
    create_frame(8);
    EXPECT_EQ(view.clears, 1);
}

// The frame-buffer file reaches the disk and its place only at the save's
// commit: a Save .DSI or an autosave whose commit fails (the flush of its
// last bytes, the sync) says so, never "Written", and the old file stays.
// The autosave's image cannot be made (a folder at its path), so the sync
// broken is the frame buffer's, whose commit comes after the images.
TEST_F(ContextSave, a_save_that_fails_at_its_commit_is_reported) {
    create_frame(8);
    if (HasFatalFailure()) return;
    sample(0, 1, 1);
    ASSERT_TRUE(host.save_dsi(at("size.dsi").c_str()));
    const auto size = int64_t(std::filesystem::file_size(root / "size.dsi"));
    ASSERT_TRUE(std::filesystem::create_directory(root / "autosave_color.tga"));
    const std::string old_bytes = "an older frame buffer";
    const struct {
        const char* what;
        std::function<void()> arm;
    } faults[] = {
        {"the flush of its last byte", [&] { file_save_fail_writes_after(size - 1); }},
        {"its sync", [] { os_break_next_sync(); }},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.what);
        const std::string saved = write("saved.dsi", old_bytes);
        str_c why;
        fault.arm();
        EXPECT_FALSE(host.save_dsi(saved.c_str(), &why));
        EXPECT_EQ(std::string(why.c_str()).rfind("the file could not be written (", 0), 0u) << why.c_str();
        EXPECT_EQ(read("saved.dsi"), old_bytes);

        const std::string autosave = write("autosave.dsi", old_bytes);
        trace.lines.clear();
        fault.arm();
        host.force_autosave();
        sample(0, 1, 1);
        const std::string log = trace.text();
        EXPECT_NE(log.find("the frame buffer could not be written to " + autosave + ": the file could not be written ("),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("Written: " + autosave), std::string::npos) << log;
        EXPECT_EQ(read("autosave.dsi"), old_bytes);
    }
}

}  // namespace
