// Saves onto a drive that is really full say so in the system's own words,
// naming the user's file: Save .DSI, a scene's text and its companion files,
// an archive, an image. The drive is a small file system of the test's own (tools/
// small-drive-run, which CTest runs these tests through: natively a mount,
// under Wine a drive letter), filled before each save.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/context.h"
#include "foundation/file_save.h"
#include "foundation/image/img.h"
#include "foundation/path.h"
#include "render/engine/engine.h"
#include "render/frame/frame.h"
#include "render/material/material.h"
#include "render/scene/frame.h"
#include "render/scene/mesh_testing.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"
#include "render/scene/scene_save.h"
#include "testing/failing_save.h"
#include "testing/trace_lines.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;

class FullDrive : public ::testing::Test {
protected:
    void SetUp() override {
        const char* drive = std::getenv("LVX_SMALL_DRIVE");
        if (!drive || !*drive) {
            const char* missing = std::getenv("LVX_SMALL_DRIVE_MISSING");
            GTEST_SKIP() << "no small drive to fill: "
                         << (missing ? missing : "run through tools/small-drive-run (CTest's test <program>/full_drive)");
        }
        root = fs::path(drive) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        ASSERT_TRUE(fs::create_directories(root / "frames")) << root;
    }
    void TearDown() override {
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }

    std::string at(const char* name) const { return (root / name).string(); }

    // Fills the drive but for room bytes (what a file of them takes): a
    // save needing more fails part way, where the system takes part of a
    // write.
    void fill_leaving(int64_t room) {
        const fs::path reserve = root / "reserve";
        { std::ofstream(reserve, std::ios::binary) << std::string(size_t(room), 'r'); }
        ASSERT_EQ(fs::file_size(reserve), uintmax_t(room));
        std::FILE* file = std::fopen(at("filler").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::setvbuf(file, nullptr, _IONBF, 0);
        static const char zeros[4096] = {};
        int64_t written = 0;
        // A byte at a time at the end, where a block is only partly free.
        for (size_t piece = sizeof zeros; piece > 0;) {
            if (std::fwrite(zeros, 1, piece, file) == piece) written += int64_t(piece);
            else piece = piece > 1 ? 1 : 0;
            ASSERT_LT(written, int64_t{64} << 20) << "the drive is not small";
        }
        std::fclose(file);
        fs::remove(reserve);
    }

    // Runs save (which says whether it saved) on the empty drive to learn
    // the size of what it leaves, which goes, then on the drive filled to
    // the last byte and with room for half of it: check is given what it
    // told then, and the failed save leaves nothing.
    template <class Save, class Check>
    void on_full_drives(const Save& save, const Check& check) {
        ASSERT_TRUE(save());
        int64_t size = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file()) size += int64_t(entry.file_size());
        for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
        fs::create_directories(root / "frames");
        for (const int64_t room : {int64_t(0), size / 2}) {
            SCOPED_TRACE("room for " + std::to_string(room) + " of " + std::to_string(size) + " bytes");
            fill_leaving(room);
            EXPECT_FALSE(save());
            check();
            // Nothing of the failed save is left.
            for (const auto& entry : fs::recursive_directory_iterator(root))
                EXPECT_TRUE(entry.path() == root / "filler" || entry.path() == root / "frames") << entry.path();
            fs::remove(root / "filler");
        }
    }

    fs::path root;
};

TEST_F(FullDrive, save_dsi_names_the_full_disk) {
    lvx_engine_c engine;
    trace_lines_c trace;
    lx_context_c host;
    host.attach(&engine, at("scene.lvx").c_str(), &trace);
    channel_enables_t enables{};
    enables.channel[FRAME_CHANNEL_LAYER0] = 1;
    ASSERT_TRUE(host.create_frame(96, 96, &enables));
    host.add_color(0, FRAME_CHANNEL_LAYER0, 1, 1, color3_t{{1, 1, 1}});
    host.sample_done(0, 1, 1);
    str_c why;
    on_full_drives([&] { return host.save_dsi(at("saved.dsi").c_str(), &why); },
                   [&] {
                       EXPECT_EQ(std::string(why.c_str()), "the file could not be written (" + disk_full_words() + ")");
                       EXPECT_FALSE(fs::exists(root / "saved.dsi"));
                   });
}

// The companion files are written before the text: with geometry their
// failure is told, without it the text's.
TEST_F(FullDrive, a_scene_s_text_and_companion_files_name_the_full_disk_and_the_user_s_file) {
    const std::string path = at("scene.lvx");
    const std::string reason = ": the file could not be written (" + disk_full_words() + ")";
    str_c companion("%s\\frames\\frame_000_00.bin", root.string().c_str());
    path_to_active_os(companion.data());
    for (const SAVE_GEOMETRY mode : {SAVE_GEOMETRY_ALL, SAVE_GEOMETRY_NONE}) {
        SCOPED_TRACE(mode == SAVE_GEOMETRY_ALL ? "with geometry" : "the text alone");
        lvx_scene_c scene;
        material_c* stone = scene.get_material("Stone");
        stone->add_layer_by_name("basic");
        // A text of several kilobytes.
        for (int32_t i = 0; i < 8; ++i) scene.get_material(str_c("Stone %d", i).c_str())->add_layer_by_name("basic");
        auto* object = new lvx_object_c;
        scene.add_frame()->add_object(object);
        add_seeded_mesh(*object, stone, 3000, 2000, 1.0);
        trace_lines_c trace;
        const std::string told =
            mode == SAVE_GEOMETRY_ALL ? "Could not write companion file " + std::string(companion.c_str()) + reason
                                      : "Could not write scene file " + path + reason;
        on_full_drives(
            [&] {
                trace.lines.clear();
                // As the program saves: the text on the thread owning the
                // scene, the rest on another.
                lvx_scene_save_c save(scene, path.c_str(), mode, &trace);
                bool saved = false;
                std::thread([&] { saved = save.finish(); }).join();
                return saved;
            },
            [&] { EXPECT_NE(trace.text().find(told), std::string::npos) << trace.text(); });
    }
}

TEST_F(FullDrive, an_archive_names_the_full_disk_and_the_zip) {
    const std::string zip = at("scene.zip");
    lvx_scene_c scene;
    material_c* stone = scene.get_material("Stone");
    stone->add_layer_by_name("basic");
    auto* object = new lvx_object_c;
    scene.add_frame()->add_object(object);
    add_seeded_mesh(*object, stone, 3000, 2000, 1.0);
    trace_lines_c trace;
    on_full_drives(
        [&] {
            trace.lines.clear();
            return scene.archive(zip.c_str(), &trace);
        },
        [&] {
            EXPECT_NE(trace.text().find(".ZIP file... " + zip + ": the file could not be written (" +
                                        disk_full_words() + ")"),
                      std::string::npos)
                << trace.text();
        });
}

// A seek the C library refuses by itself on a nearly full drive is no full
// disk: the reason is the seek's, and the room on the drive stays as it was.
TEST_F(FullDrive, a_refused_seek_is_not_told_as_a_full_disk) {
    fill_leaving(8192);
    file_save_c save(at("sought.bin").c_str(), false);
    ASSERT_NE(save.file(), nullptr) << save.reason();
    // On the disk before the room is measured: a seek hands it over.
    ASSERT_TRUE(save.write("abc", 3));
    ASSERT_TRUE(save.seek(0, SEEK_SET));
    const uintmax_t room = fs::space(root).available;
    EXPECT_FALSE(save.seek(-1, SEEK_SET));
    EXPECT_EQ(std::string(save.reason()).find(disk_full_words()), std::string::npos) << save.reason();
    EXPECT_EQ(fs::space(root).available, room);
    EXPECT_FALSE(save.commit());
    EXPECT_FALSE(fs::exists(root / "sought.bin"));
}

TEST_F(FullDrive, an_image_save_names_the_full_disk_and_the_file) {
    img_c image;
    ASSERT_TRUE(image.create(256, 256, OZMSDK_IMG_FORMAT_RGB8));
    // Noise: every file of it is about as large as its pixels.
    uint32_t state = 1;
    for (int32_t i = 0; i < 256 * 256 * 3; ++i) image.buf()[i] = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
    for (const char* name : {"image.png", "image.tga", "image.tif"}) {
        SCOPED_TRACE(name);
        trace_lines_c trace;
        on_full_drives(
            [&] {
                trace.lines.clear();
                return image.save(at(name).c_str(), 85, &trace);
            },
            [&] {
                EXPECT_NE(trace.text().find(at(name) + ": the file could not be written (" + disk_full_words() + ")"),
                          std::string::npos)
                    << trace.text();
                EXPECT_FALSE(fs::exists(root / name));
            });
    }
}

}  // namespace
