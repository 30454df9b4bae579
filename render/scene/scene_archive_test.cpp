// The scene archive: a sample scene whose two materials use bitmaps of the
// same file name from different folders, packed, listed and tested by the
// outside unzip (natively; minizip's reader on Windows), unpacked and rendered
// to the same picture as the original; a scene with a picture in every kind
// of map, packed and unpacked whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/file_save.h"
#include "foundation/image/img.h"
#include "foundation/os.h"
#include "foundation/str.h"
#include "render/engine/small_render_testing.h"
#include "render/material/map.h"
#include "render/material/material.h"
#include "render/material/submap_bitmap.h"
#include "render/scene/frame.h"
#include "render/scene/mesh_testing.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"
#include "render/scene/scene_maps.h"
#include "render/scene/scene_maps_testing.h"
#include "testing/failing_save.h"
#include "testing/image_difference.h"
#include "testing/temp_folder.h"
#include "testing/test_data_dir.h"
#include "testing/trace_lines.h"
#include "testing/zip_entries.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

#ifndef _WIN32
std::string run(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        EXPECT_EQ(pclose(pipe), 0) << command << "\n" << out;
    }
    return out;
}
#endif

// The member names of an archive in stored order, after a test of every
// member: natively by the outside unzip (-t, then the names of -l), on
// Windows by minizip's reader, which checks each CRC.
std::vector<std::string> tested_members(const std::string& zip) {
    std::vector<std::string> names;
#ifdef _WIN32
    for (const zip_entry_t& entry : read_zip_entries(zip)) names.push_back(entry.name);
#else
    const std::string tested = run("LC_ALL=C.UTF-8 unzip -t '" + zip + "'");
    EXPECT_NE(tested.find("No errors detected"), std::string::npos) << tested;
    std::istringstream lines(run("LC_ALL=C.UTF-8 unzip -l '" + zip + "'"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string size, date, time, name;
        if (fields >> size >> date >> time >> name && std::all_of(size.begin(), size.end(), ::isdigit) &&
            date.find('-') != std::string::npos)
            names.push_back(name);
    }
#endif
    return names;
}

void unpack(const std::string& zip, const std::filesystem::path& folder) {
#ifdef _WIN32
    for (const zip_entry_t& entry : read_zip_entries(zip)) {
        const std::filesystem::path name =
            entry.utf8_name ? std::filesystem::path(std::u8string(entry.name.begin(), entry.name.end()))
                            : std::filesystem::path(entry.name);
        std::filesystem::create_directories((folder / name).parent_path());
        std::ofstream(folder / name, std::ios::binary) << entry.data;
    }
#else
    run("LC_ALL=C.UTF-8 unzip -q '" + zip + "' -d '" + folder.string() + "'");
#endif
}

void use_bitmap(material_c& material, const std::string& path) {
    auto* map = static_cast<lvx_map_c*>(material.blocks[MATERIAL_BLOCK_TOON].custom_data(TOON_MAP0));
    map->factor_block.set_int(MAP_ACTIVE, 1);
    map->submap->blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, path.c_str());
}

const char* bitmap_path(const material_c& material) {
    const auto* map = static_cast<const lvx_map_c*>(material.blocks[MATERIAL_BLOCK_TOON].custom_data(TOON_MAP0));
    return map->submap->blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH);
}

class SceneArchive : public temp_folder_test {
protected:
    // The outdoor sample with its ground on a/Wood.png (red) and its stones
    // on b/wood.png (blue), saved as orig/scene.lvx. The archives stage in
    // the test's own temporary folder (tmp), where they clean up what
    // killed ones left, and meet no other program's.
    void SetUp() override {
        temp_folder_test::SetUp();
        std::filesystem::create_directories(root / "tmp");
        set_temporary_folder(at("tmp"));
        const auto bitmap = [&](const std::string& name, const rgb8_t& colour) {
            img_c image(8, 8, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
            image.fill(&colour);
            std::filesystem::create_directories((root / name).parent_path());
            EXPECT_TRUE(image.save(at(name).c_str(), 0));
            return at(name);
        };
        ground_map = bitmap("a/Wood.png", img_red);
        stone_map = bitmap("b/wood.png", img_blue);
        lvx_scene_c scene;
        const auto sample = std::filesystem::path(lvx_test_data_dir) / "scenes/outdoor/outdoor.lvx";
        ASSERT_TRUE(scene.load(sample.string().c_str(), &trace)) << trace.text();
        use_bitmap(*scene.find_material("Ground"), ground_map);
        use_bitmap(*scene.find_material("Stone"), stone_map);
        ASSERT_TRUE(scene.save(at("orig/scene.lvx").c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();
    }

    void TearDown() override {
        set_temporary_folder(system_temporary);
        temp_folder_test::TearDown();
    }

    static void set_temporary_folder(const std::string& folder) {
#ifdef _WIN32
        _putenv(("TMP=" + folder).c_str());
#else
        setenv("TMPDIR", folder.c_str(), 1);
#endif
    }

    std::vector<std::string> temporary_names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root / "tmp"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    const std::string system_temporary = std::filesystem::temp_directory_path().string();
    trace_lines_c trace;
    std::string ground_map, stone_map;
};

TEST_F(SceneArchive, packs_unique_maps_that_unzip_reads_and_that_render_the_same_picture) {
    lvx_scene_c scene;
    ASSERT_TRUE(scene.load(at("orig/scene.lvx").c_str(), &trace)) << trace.text();
    const auto before = std::filesystem::current_path();
    std::filesystem::create_directories(root / "out");
    trace_lines_c log;
    ASSERT_TRUE(scene.archive(at("out/outdoor.zip").c_str(), &log)) << log.text();
    EXPECT_EQ(std::filesystem::current_path(), before);
    const std::string text = log.text();
    EXPECT_NE(text.find(" - 2 bitmaps"), std::string::npos) << text;
    EXPECT_NE(text.find("Done! - 0 error(s), 0 warning(s)"), std::string::npos) << text;
    // The scene keeps its paths, case and all.
    EXPECT_STREQ(bitmap_path(*scene.find_material("Ground")), ground_map.c_str());
    EXPECT_STREQ(bitmap_path(*scene.find_material("Stone")), stone_map.c_str());
    // Nothing is staged beside the zip or the scene.
    std::vector<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(root / "out"))
        beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"outdoor.zip"});
    EXPECT_FALSE(std::filesystem::exists(root / "orig/archive.lvx"));

    EXPECT_EQ(tested_members(at("out/outdoor.zip")),
              (std::vector<std::string>{"scene.lvx", "frames/frame_000_00.bin", "maps/wood.png", "maps/wood_2.png"}));
    unpack(at("out/outdoor.zip"), root / "unpacked");
    const std::string packed = read("unpacked/scene.lvx");
    EXPECT_NE(packed.find("path \"maps/wood.png\""), std::string::npos);
    EXPECT_NE(packed.find("path \"maps/wood_2.png\""), std::string::npos);
    EXPECT_EQ(packed.find(root.string()), std::string::npos);

    img_c original, unpacked;
    small_render_file(at("orig/scene.lvx"), original);
    small_render_file(at("unpacked/scene.lvx"), unpacked);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_LT(block_mean_difference(original, unpacked, 8).largest, 8.0);
}

// Every map the scene names comes back from its archive: each picture (one
// named beyond ASCII) is packed under a name the outside unzip shows as it
// was, and the unpacked scene, the original folder gone and the current
// directory another, finds each below its own folder. The scene keeps its
// paths.
TEST_F(SceneArchive, every_map_of_the_scene_comes_back_from_the_archive) {
    std::string accented;  // "wänd_ü.tga" as the system's paths spell it
    const std::string accented_utf8 = "w\xC3\xA4nd_\xC3\xBC.tga";
    if (!os_utf8_to_ansi(accented_utf8.c_str(), accented)) GTEST_SKIP() << "the system's code page has no a-umlaut";
    const std::vector<scene_map_kind_t>& kinds = scene_map_kinds();
    lvx_scene_c scene;
    scene.add_frame();
    std::vector<std::string> written, members = {"scene.lvx"};
    for (size_t k = 0; k < kinds.size(); ++k) {
        const std::string name = k == 3 ? accented : "kind_" + std::to_string(k) + ".tga";
        write_scene_map_picture(k, root / "proj/maps", name);
        written.push_back("maps\\" + name);
        name_scene_map_picture(scene, k, written.back().c_str());
        members.push_back("maps/" + (k == 3 ? accented_utf8 : name));
    }
    ASSERT_TRUE(scene.save(at("proj/scene.lvx").c_str(), &trace, SAVE_GEOMETRY_NONE)) << trace.text();
    std::filesystem::create_directories(root / "cwd");
    std::filesystem::current_path(root / "cwd");
    lvx_scene_c loaded;
    ASSERT_TRUE(loaded.load(at("proj/scene.lvx").c_str(), &trace)) << trace.text();

    // Every map's path, as written, and the file it names.
    const auto places = [&loaded] {
        std::vector<std::string> named;
        for_all_scene_maps(loaded, [&named](lvx_map_c& map) {
            const auto& bitmap = dynamic_cast<const lvx_submap_bitmap_c&>(*map.submap);
            named.push_back(std::string(bitmap.blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH)) + " | " +
                            bitmap.file_path().c_str());
        });
        return named;
    };
    const std::vector<std::string> before = places();
    trace_lines_c log;
    ASSERT_TRUE(loaded.archive(at("out.zip").c_str(), &log)) << log.text();
    EXPECT_NE(log.text().find("Done! - 0 error(s), 0 warning(s)"), std::string::npos) << log.text();
    EXPECT_EQ(places(), before);
    for (size_t k = 0; k < kinds.size(); ++k)
        EXPECT_STREQ(scene_map_path(loaded, k), written[k].c_str()) << kinds[k].name;
    std::filesystem::remove_all(root / "proj");

    std::vector<std::string> listed = tested_members(at("out.zip"));
    std::sort(listed.begin(), listed.end());
    std::sort(members.begin(), members.end());
    EXPECT_EQ(listed, members);
    unpack(at("out.zip"), root / "unpacked");
    EXPECT_EQ(read("unpacked/scene.lvx").find(root.string()), std::string::npos);
    lvx_scene_c back;
    trace.lines.clear();
    ASSERT_TRUE(back.load(at("unpacked/scene.lvx").c_str(), &trace)) << trace.text();
    EXPECT_EQ(trace.warning_count, 0) << trace.text();
    for (size_t k = 0; k < kinds.size(); ++k) expect_scene_map_picture(back, k);
}

// Archive progress moves by the bytes written, in at most 1000 steps per
// part: a scene of one frame is not one step from 0 % to done.
TEST_F(SceneArchive, progress_moves_by_the_bytes_written) {
    class progress_log_c : public trace_lines_c {
    public:
        void start(int32_t steps, const char* format, ...) override {
            va_list args;
            va_start(args, format);
            str_c text;
            text.vprintf(format, args);
            va_end(args);
            trace_lines_c::start(steps, "%s", text.c_str());
            parts.push_back({text.c_str(), steps, 0});
        }
        void step() override {
            trace_lines_c::step();
            if (!parts.empty()) ++parts.back().steps_taken;
        }
        struct part_t {
            std::string text;
            int32_t total, steps_taken;
        };
        std::vector<part_t> parts;
    } log;
    lvx_scene_c scene;
    ASSERT_TRUE(scene.load(at("orig/scene.lvx").c_str(), &trace)) << trace.text();
    ASSERT_TRUE(scene.archive(at("out.zip").c_str(), &log)) << log.text();
    // The frame's mesh file is larger than 1000 bytes, the two 8 x 8
    // bitmaps together smaller: one step per byte.
    const auto size = [&](const std::string& relative) { return int32_t(std::filesystem::file_size(at(relative))); };
    ASSERT_EQ(log.parts.size(), 2u);
    EXPECT_EQ(log.parts[0].text, "Deflating frames...");
    EXPECT_EQ(log.parts[0].total, 1000);
    EXPECT_EQ(log.parts[0].steps_taken, 1000);
    EXPECT_EQ(log.parts[1].text, "Deflating 2 unique bitmaps...");
    EXPECT_EQ(log.parts[1].total, size("a/Wood.png") + size("b/wood.png"));
    EXPECT_EQ(log.parts[1].steps_taken, log.parts[1].total);
}

// A bitmap whose file is gone is a warning that names it, its path and why,
// as in a material's archive; the archive still holds the scene, its meshes
// and every bitmap that is there, each entry dated as its file. A map
// without a file packs nothing and is no warning.
TEST_F(SceneArchive, a_missing_bitmap_is_a_counted_warning_named_in_the_log_and_the_rest_is_archived) {
    lvx_scene_c scene;
    ASSERT_TRUE(scene.load(at("orig/scene.lvx").c_str(), &trace)) << trace.text();
    std::filesystem::remove(stone_map);
    static_cast<lvx_map_c*>(scene.environment_block.custom_data(MAPPING_MAP))->factor_block.set_int(MAP_ACTIVE, 1);
    trace_lines_c log;
    EXPECT_TRUE(scene.archive(at("out.zip").c_str(), &log));
    const std::string text = log.text();
    EXPECT_NE(text.find("Done! - 0 error(s), 1 warning(s)"), std::string::npos) << text;
    EXPECT_NE(text.find("warning: Could not add wood_2.png (" + stone_map +
                        ") to the .ZIP file: the file does not exist"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" - 3 bitmaps"), std::string::npos) << text;
    EXPECT_EQ(tested_members(at("out.zip")),
              (std::vector<std::string>{"scene.lvx", "frames/frame_000_00.bin", "maps/wood.png"}));
#ifndef _WIN32
    const std::string listing = run("unzip -l '" + at("out.zip") + "'");
    EXPECT_EQ(listing.find("1980"), std::string::npos) << listing;
#endif
    EXPECT_STREQ(bitmap_path(*scene.find_material("Stone")), stone_map.c_str());

    EXPECT_FALSE(scene.archive(at("no/such/folder/out.zip").c_str(), &log));
    EXPECT_NE(log.text().find("Could not create .ZIP file... " + at("no/such/folder/out.zip") +
                              ": the file could not be created ("),
              std::string::npos)
        << log.text();
}

// A frame numbered past 999 has its mesh file packed as any other.
TEST_F(SceneArchive, packs_the_mesh_files_of_frames_past_999) {
    lvx_scene_c scene;
    material_c* stone = scene.get_material("Stone");
    stone->add_layer_by_name("basic");
    for (int32_t i = 0; i <= 1000; ++i) {
        lvx_frame_c* frame = scene.add_frame();
        if (i % 1000) continue;
        auto* object = new lvx_object_c;
        frame->add_object(object);
        add_seeded_mesh(*object, stone, 4, 3, i);
    }
    trace_lines_c log;
    ASSERT_TRUE(scene.archive(at("out.zip").c_str(), &log)) << log.text();
    EXPECT_EQ(tested_members(at("out.zip")),
              (std::vector<std::string>{"scene.lvx", "frames/frame_000_00.bin", "frames/frame_1000_00.bin"}));
}

// An archive whose writes fail says why, and leaves the old archive and
// nothing in the temporary folder.
TEST_F(SceneArchive, an_archive_that_cannot_be_written_says_why_and_the_old_one_stays) {
    lvx_scene_c scene;
    ASSERT_TRUE(scene.load(at("orig/scene.lvx").c_str(), &trace)) << trace.text();
    const std::string old_bytes = "an older archive";
    write("out.zip", old_bytes);
    for (const int64_t good : {int64_t(0), int64_t(2000)}) {
        trace_lines_c log;
        file_save_fail_writes_after(good);  // the archive's: it is opened first
        EXPECT_FALSE(scene.archive(at("out.zip").c_str(), &log));
        EXPECT_NE(log.text().find(".ZIP file... " + at("out.zip") + ": the file could not be written (" +
                                  failing_write_words() + ")"),
                  std::string::npos)
            << good << "\n" << log.text();
        EXPECT_EQ(read("out.zip"), old_bytes);
        EXPECT_TRUE(temporary_names().empty());
    }
}

// A temporary folder named beyond ASCII (a user called Jörg) takes the
// staging folder, spelt as the program spells paths, and is left as it
// was; the archive unzips whole. Where no staging folder can be made the
// error names where and says why.
TEST_F(SceneArchive, stages_in_a_temporary_folder_named_beyond_ascii_or_says_where_it_could_not) {
    std::string jorg;  // "Jörg" as the system's paths spell it
    if (!os_utf8_to_ansi("J\xC3\xB6rg", jorg)) GTEST_SKIP() << "the system's code page has no o-umlaut";
    const std::filesystem::path temp = root / std::filesystem::path(u8"J\u00f6rg");
    std::filesystem::create_directories(temp);
    set_temporary_folder(at("") + jorg);
    lvx_scene_c scene;
    ASSERT_TRUE(scene.load(at("orig/scene.lvx").c_str(), &trace)) << trace.text();
    trace_lines_c log;
    ASSERT_TRUE(scene.archive(at("out.zip").c_str(), &log)) << log.text();
    EXPECT_TRUE(std::filesystem::is_empty(temp));
    std::vector<std::string> members = tested_members(at("out.zip"));
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (std::vector<std::string>{"frames/frame_000_00.bin", "maps/wood.png", "maps/wood_2.png",
                                                 "scene.lvx"}));
    unpack(at("out.zip"), root / "unpacked");
    lvx_scene_c back;
    trace.lines.clear();
    ASSERT_TRUE(back.load(at("unpacked/scene.lvx").c_str(), &trace)) << trace.text();
    EXPECT_EQ(trace.warning_count, 0) << trace.text();
    // Each material's own picture.
    for (const auto& [material, colour] : {std::pair{"Ground", img_red}, std::pair{"Stone", img_blue}}) {
        img_c picture;
        ASSERT_TRUE(picture.load((at("unpacked/") + bitmap_path(*back.find_material(material))).c_str())) << material;
        ASSERT_NE(picture.pixel_at(0, 0), nullptr);
        EXPECT_EQ(std::memcmp(picture.pixel_at(0, 0), &colour, sizeof colour), 0) << material;
    }

    // A temporary folder that is not there.
    const std::string gone = at("") + jorg + (at("").back() == '/' ? "/gone" : "\\gone");
    set_temporary_folder(gone);
    log.lines.clear();
    EXPECT_FALSE(scene.archive(at("out2.zip").c_str(), &log));
    const std::string said = "error: Could not create a temporary folder... \"" + gone;
    const auto line = std::find_if(log.lines.begin(), log.lines.end(),
                                   [&](const std::string& l) { return l.starts_with(said); });
    ASSERT_NE(line, log.lines.end()) << log.text();
    // The system's reason after the name.
    const size_t named = line->find("\": ");
    ASSERT_NE(named, std::string::npos) << *line;
    EXPECT_GT(line->size(), named + 3) << *line;
    EXPECT_FALSE(std::filesystem::exists(root / "out2.zip"));
}

// Archives killed in the middle leave their staging folders: the next
// archive removes those whose lock beside them is a file nobody holds, and
// nothing else of the temporary folder: not one a running archive holds,
// nor a folder without a lock (a user's of that name), nor any name or
// kind an archive does not make (other digits, another case, a lock that
// is not a file, a link, whose folder stays too).
TEST_F(SceneArchive, the_next_archive_removes_only_the_staging_folders_killed_ones_left) {
    write("tmp/lvx_archive_0000000000000002/frames/frame_000_00.bin", "killed");
    write("tmp/lvx_archive_0000000000000002.lock", "");
    write("tmp/lvx_archive_00000000000000a4.lock", "");  // killed before its folder was made
    write("tmp/lvx_archive_0000000000000003/archive.lvx", "running");
    bool taken = false;
    std::FILE* held = os_create_held_file(at("tmp/lvx_archive_0000000000000003.lock").c_str(), false, nullptr, taken);
    ASSERT_NE(held, nullptr);
    std::vector<std::string> kept = {"lvx_archive_0000000000000003", "lvx_archive_0000000000000003.lock",
                                     "lvx_archive_0000000000000001"};
    // The user's files, each of which stays as it was.
    int32_t users_files = 0;
    const auto users = [&](const std::string& name) {
        write(name, "the user's");
        ++users_files;
    };
    users("tmp/lvx_archive_0000000000000001/photo.png");
    for (const char* name : {"lvx_archive_000000000000000g", "lvx_archive_00000000000000AB", "lvx_archive_photos",
                             "lvx_archive_000000000000000", "lvx_archive_00000000000000000"}) {
        users(std::string("tmp/") + name + "/photo.png");
        write(std::string("tmp/") + name + ".lock", "");
        kept.insert(kept.end(), {name, std::string(name) + ".lock"});
    }
    users("tmp/lvx_archive_0000000000000005/photo.png");
    std::filesystem::create_directories(at("tmp/lvx_archive_0000000000000005.lock"));
    kept.insert(kept.end(), {"lvx_archive_0000000000000005", "lvx_archive_0000000000000005.lock"});
#ifndef _WIN32
    // A link of a staging folder's name, with an unheld lock beside it: the
    // lock goes, the link and its folder stay.
    users("elsewhere/photo.png");
    std::filesystem::create_symlink(at("elsewhere"), at("tmp/lvx_archive_0000000000000006"));
    write("tmp/lvx_archive_0000000000000006.lock", "");
    // A lock that is a pipe, or a link to a file: neither is ours.
    users("tmp/lvx_archive_0000000000000007/photo.png");
    ASSERT_EQ(mkfifo(at("tmp/lvx_archive_0000000000000007.lock").c_str(), 0600), 0);
    users("tmp/lvx_archive_0000000000000008/photo.png");
    users("elsewhere.lock");
    std::filesystem::create_symlink(at("elsewhere.lock"), at("tmp/lvx_archive_0000000000000008.lock"));
    kept.insert(kept.end(), {"lvx_archive_0000000000000006", "lvx_archive_0000000000000007",
                             "lvx_archive_0000000000000007.lock", "lvx_archive_0000000000000008",
                             "lvx_archive_0000000000000008.lock"});
#endif
    lvx_scene_c scene;
    ASSERT_TRUE(scene.load(at("orig/scene.lvx").c_str(), &trace)) << trace.text();
    EXPECT_TRUE(scene.archive(at("out.zip").c_str(), &trace)) << trace.text();
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(temporary_names(), kept);
    int32_t intact = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        intact += !entry.is_symlink() && entry.is_regular_file() && read_file_bytes(entry.path()) == "the user's";
    EXPECT_EQ(intact, users_files);
    EXPECT_EQ(read("tmp/lvx_archive_0000000000000003/archive.lvx"), "running");
    std::fclose(held);
}

}  // namespace
