/*
 * Tests for saving and loading scene texts and their binary companion geometry files, all inside
 * the fixture's scratch folder. Each test builds a scene in memory or writes a text or record by
 * hand. It then saves or loads through lvx_scene_c and checks the written bytes, the loaded values
 * or the lines gathered by the trace. A companion file holds one record per object. Each record is
 * the magic text and a version, then for each mesh a 16-byte header, 24 bytes per vertex and 132
 * bytes per face. A save ends the file with "LVXstamp" and the same 16-byte stamp the scene text
 * names, and several tests compute byte offsets from these sizes.
 */
#include "render/scene/scene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/image/img.h"
#include "foundation/path.h"
#include "foundation/progress.h"
#include "render/engine/kernel.h"
#include "render/frame/tonemap_keyframe.h"
#include "render/material/layer_basic.h"
#include "render/material/map.h"
#include "render/material/material.h"
#include "render/material/submap_bitmap.h"
#include "render/scene/camera.h"
#include "render/scene/companion_files_testing.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/mesh_testing.h"
#include "render/scene/object.h"
#include "render/scene/resolution.h"
#include "testing/failing_save.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace {

// A file's text with the line ends of the platform's text mode, checked
// and taken out.
std::string unix_text(const std::string& bytes, bool text_mode = true) {
    // Every carriage return is dropped, not just those before a line feed, so the result compares
    // equal to texts written with plain "\n" on any platform.
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
#ifdef _WIN32
        // Only in text mode, and only on Windows, must each line feed follow a carriage return; a
        // bare one means the file was not written in text mode.
        if (text_mode && bytes[i] == '\n') {
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at " << i;
        }
#endif
        if (bytes[i] != '\r') out += bytes[i];
    }
    return out;
}

std::string captured_text(const std::function<void(std::FILE*)>& write) {
    // Captured output goes through a binary file, so no carriage returns are added and the Windows
    // check is turned off.
    return unix_text(captured_file_output(write), false);  // a binary scratch file
}

// Each test saves under its own subfolder name, giving "<name>/scene.lvx" below the fixture's
// root, so the companion files land in "<name>/frames".
class scene_file_test : public temp_folder_test {
protected:
    std::string scene_path(const std::string& name) const { return at(name + "/scene.lvx"); }
    // Gathers the error and warning lines of each save and load; tests clear its lines before any
    // call whose messages they inspect.
    trace_lines_c trace;
};

// Everything a scene holds, with values away from the defaults: three
// frames with cameras, objects over two materials, keyframes, sky.
void fill_scene(lvx_scene_c& scene) {
    // The values differ from the defaults, so a round trip that dropped or reset a setting would
    // show up as a mismatch.
    scene.output_block.set_int(OUTPUT_FRAMERATE, 30);
    scene.output_block.set_text(OUTPUT_RGB, "out.png");
    scene.render_block.set_int(RENDER_CPU_THREADS, 4);
    scene.render_block.set_float(RENDER_D_FAR, 812.5f);
    scene.environment_block.set_int(MAPPING_USE, 1);
    scene.ozm_block.set_int(SCENE_OZM_REFERENCE_SIZE, 3);
    for (int32_t s = 0; s < tonemap_set_count; ++s) scene.tonemap.post[s].set_int(POST_SATURATION, 120);
    // A loaded scene always has keyframe 0, so creating it here lets the saved scene and the
    // read-back scene compare equal.
    scene.tonemap.find_or_create_keyframe(0);  // as every read scene has
    scene.tonemap.find_or_create_keyframe(12)->master[TONEMAP_SET_MAIN].set_float(0, 0.5f);
    scene.tonemap.histogram = true;
    scene.atmosphere.blocks[SKY_BLOCK_EARTH].set_int(SKY_LATDEG, 10);
    scene.atmosphere.blocks[SKY_BLOCK_SUN].set_int(SKY_HOUR, 9);

    // get_material creates the material under that name when it does not exist yet, and the load
    // test expects two materials in all.
    material_c* brick = scene.get_material("Brick");
    brick->add_layer_by_name("basic");
    brick->layer(0)->blocks[BASIC_BLOCK_TRANSMITTANCE].set_int(TRANSMITTANCE_MODE, TRANSMITTANCE_DIELECTRIC);
    material_c* lamp = scene.get_material("Lamp");
    lamp->add_layer_by_name("emitter");
    lamp->blocks[MATERIAL_BLOCK_PARAMS].set_int(PARAMS_TWOSIDED, 1);

    // Frame i's floor has 4 vertices and 3 + i faces, and its box has 5 vertices and 3 + i faces
    // plus a lamp mesh of 3 vertices and 1 face; the byte counts in later tests rest on these
    // sizes.
    for (int32_t i = 0; i < 3; ++i) {
        lvx_frame_c* frame = scene.add_frame();
        lvx_camera_c* camera = frame->add_camera("photographic");
        camera->blocks[CAMERA_BLOCK_POS].set_float(CAMERA_CAMX, 1.5f + i);
        camera->blocks[CAMERA_BLOCK_EXPOSURE].set_int(CAMERA_ISO_FILM, 400);
        // Only frame 1 gets a second camera, aliased "Top", so a reload can tell frames apart by
        // camera count.
        if (i == 1) frame->add_camera("photographic")->blocks[CAMERA_BLOCK_POS].set_text(CAMERA_ALIAS, "Top");
        for (int32_t j = 0; j < 2; ++j) {
            auto* object = new lvx_object_c;
            frame->add_object(object);
            object->blocks[OBJECT_BLOCK_OBJECT].set_text(OBJECT_ALIAS, j ? "Box" : "Floor");
            object->blocks[OBJECT_BLOCK_OBJECT].set_int(OBJECT_BLENDING, j + 1);
            // The box (j = 1) is marked moving and the floor is not; incremental saves keep only
            // moving objects in later frames.
            object->blocks[OBJECT_BLOCK_FLAGS].set_int(OBJECT_MOVING, j);
            object->O[0] = 2.5 * j;
            object->X[2] = -0.5;
            // The last argument changes with frame and object, so every mesh gets different
            // geometry and a mix-up between meshes cannot go unseen.
            add_seeded_mesh(*object, brick, 4 + j, 3 + i, 10.0 * i + j);
            if (j) add_seeded_mesh(*object, lamp, 3, 1, -7.0 - i);
        }
    }
}

TEST_F(scene_file_test, a_default_scene_writes_its_settings_in_order) {
    lvx_scene_c scene;
    // The default scene has no frames, but SAVE_GEOMETRY_ALL still makes the frames folder, which
    // the end of this test checks.
    ASSERT_TRUE(scene.save(scene_path("a").c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();
    // Groups with nothing to write (unbiased, toon, export, render, ozm) still leave their empty
    // line, so the order of groups shows even in a default file.
    const std::string expected_head =
        "/////////////////////////////\n"
        "//        LUMIVEXON        //\n"
        "//        Quorvane         //\n"
        "//-------------------------//\n"
        "//     www.example.com     //\n"
        "/////////////////////////////\n"
        "\n"
        "LVXVersion 256\n"
        "\n"
        "\n"  // unbiased
        "\n"  // toon
        "\n"  // export
        "outputDef\n{\n"
        "\tResolution\n\t{\n\t\twidth 640\n\t\theight 480\n\t\tquality 1\n\t}\n"
        "\n}\n"
        "\n"
        "\n"  // render
        "\n"  // ozm
        "skyDef\n{\n\n}\n"  // "Dome" writes its empty line only
        "\n";
    const std::string text = unix_text(read("a/scene.lvx"));
    // The text must be at least as long as the fixed head before taking a prefix of that length.
    ASSERT_GE(text.size(), expected_head.size());
    // The mapping blocks hold custom rows, written by their own types.
    std::string expected = text.substr(0, expected_head.size());
    EXPECT_EQ(expected, expected_head);

    // The three mapping groups are written by their own block code; capturing that output gives
    // the expected bytes without restating their rows here.
    std::string mapping;
    for (const pblock_c* block : {&scene.environment_block, &scene.background_block, &scene.reflection_block})
        mapping += captured_text([&](std::FILE* f) { block->save_inic(f, "", false); }) + "\n";
    EXPECT_NE(mapping.find("environmentDef\n{\n\tColor\n\t{\n"), std::string::npos);
    // The whole file must be the head, the three mapping groups, the tonemap group and the
    // atmosphere group in this order, each followed by one empty line, and nothing else.
    expected = expected_head + mapping +
               captured_text([&](std::FILE* f) { scene.tonemap.write_group(f); }) + "\n" +
               captured_text([&](std::FILE* f) { scene.atmosphere.save_group(f, "atmosphereDef"); }) + "\n";
    EXPECT_EQ(text, expected);
    // No frame, no companion file, but the folder is there.
    EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "frames"));
    EXPECT_TRUE(std::filesystem::is_empty(root / "a" / "frames"));
}

TEST_F(scene_file_test, kernel_settings_come_first_and_read_back) {
    lvx_scene_c scene;
    // A frame is added so the scene can be loaded back; a text without a frame fails to load.
    scene.add_frame();
    pblock_c& unbiased = scene.kernels[0]->settings;
    pblock_c& toon = scene.kernels[1]->settings;
    unbiased.set_int(UNBIASED_PATHS, 2);
    unbiased.set_int(UNBIASED_USE_MAX_PASSES, 1);
    unbiased.set_int(UNBIASED_MAX_PASSES, 40);
    toon.set_int(TOON_KERNEL_INK, 0);
    toon.set_int(TOON_KERNEL_LEVELS, 8);
    toon.set_float(TOON_KERNEL_STROKE1, 1.5f);
    toon.set_float(TOON_KERNEL_N, 45.0f);
    ASSERT_TRUE(scene.save(scene_path("k").c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();

    const std::string text = unix_text(read("k/scene.lvx"));
    // The unbiased group must come right after the version line and before the toon group, with
    // only the changed values written.
    const size_t head = text.find("LVXVersion 256\n\nunbiasedDef\n{\n\tpaths 2\n\tuse_max_passes 1\n"
                                  "\tmax_passes 40\n}\n\ntoonDef\n{\n");
    ASSERT_NE(head, std::string::npos) << text;
    const size_t toon_end = text.find("\tlevels 8\n}\n\n", head);
    EXPECT_NE(toon_end, std::string::npos) << text;
    // The toon group must end before outputDef, so the kernel settings come first.
    EXPECT_LT(toon_end, text.find("outputDef"));

    lvx_scene_c back;
    ASSERT_TRUE(back.load(scene_path("k").c_str(), &trace)) << trace.text();
    for (int32_t k = 0; k < 2; ++k) {
        const pblock_c& saved = scene.kernels[k]->settings;
        const pblock_c& loaded = back.kernels[k]->settings;
        // Every value of both kernels is compared, as both int and float, so a value read into the
        // wrong index would fail.
        ASSERT_EQ(loaded.value_count(), saved.value_count());
        for (int32_t i = 0; i < saved.value_count(); ++i) {
            EXPECT_EQ(loaded.get_int(i), saved.get_int(i)) << saved.name << " " << i;
            EXPECT_EQ(loaded.get_float(i), saved.get_float(i)) << saved.name << " " << i;
        }
    }
    EXPECT_EQ(back.kernels[1]->settings.get_int(TOON_KERNEL_LEVELS), 8);
}

TEST_F(scene_file_test, frame_and_object_groups_follow_the_cameras_and_pivots) {
    lvx_scene_c scene;
    lvx_frame_c* frame = scene.add_frame();
    frame->add_camera("photographic");
    auto* object = new lvx_object_c;
    frame->add_object(object);
    object->O[1] = 1.5;
    object->blocks[OBJECT_BLOCK_FLAGS].set_int(OBJECT_MATTE, 1);
    // The quote inside the material name is written as an underscore, as the expected line "Red
    // _hot_" shows, so the text's quoting is never broken.
    add_seeded_mesh(*object, scene.get_material("Red \"hot\""), 3, 1, 0);
    // A mesh without material is written as an empty material name.
    add_seeded_mesh(*object, nullptr, 3, 1, 0);
    // SAVE_GEOMETRY_NONE writes the text only, so the frames folder is expected to stay empty.
    ASSERT_TRUE(scene.save(scene_path("a").c_str(), &trace, SAVE_GEOMETRY_NONE)) << trace.text();

    const std::string text = unix_text(read("a/scene.lvx"));
    const std::string camera =
        captured_text([&](std::FILE* f) { frame->cameras[0]->save_inic(f, "cameraDef", "\t", true); });
    // The frame group holds the camera group first, then the object's pivot O, X and Y lines, its
    // groups and one material line per mesh, and the first material group follows.
    const std::string expected = "// Frame 0\nframeDef\n{\n" + camera +
                                 "\tobjectDef\n\t{\n"
                                 "\t\tO 0.00000 1.50000 0.00000\n"
                                 "\t\tX 1.00000 0.00000 0.00000\n"
                                 "\t\tY 0.00000 1.00000 0.00000\n"
                                 "\n"
                                 "\n"
                                 "\t\tflagsDef\n\t\t{\n\t\t\tmatte 1\n\t\t}\n"
                                 "\n"
                                 "\n"
                                 "\t\tmaterial \"Red _hot_\"\n"
                                 "\t\tmaterial \"\"\n"
                                 "\t}\n"
                                 "\n"
                                 "}\n"
                                 "\n"
                                 "// Material 0\nmaterialDef\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text.substr(text.find("// Frame 0"));
    EXPECT_TRUE(std::filesystem::is_empty(root / "a" / "frames"));
}

TEST_F(scene_file_test, companion_records_hold_magic_version_counts_and_arrays) {
    lvx_scene_c scene;
    auto* object = new lvx_object_c;
    scene.add_frame()->add_object(object);
    add_seeded_mesh(*object, nullptr, 3, 2, 1.0);
    add_seeded_mesh(*object, nullptr, 4, 1, 2.0);
    ASSERT_TRUE(scene.save(scene_path("a").c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();

    const std::string bytes = read("a/frames/frame_000_00.bin");
    // 16 bytes of mesh header, 24 per vertex and 132 per face: the first mesh has 3 vertices and 2
    // faces (16 + 72 + 264 = 352), the second 4 and 1 (16 + 96 + 132 = 244).
    const size_t first = 16 + 24 * 3 + 132 * 2, second = 16 + 24 * 4 + 132 * 1;
    // After the records, the stamp the text names.
    const std::string stamp = text_stamp_of(unix_text(read("a/scene.lvx")));
    // The stamp is 16 bytes long, and it follows the 8-byte "LVXstamp" at the file's end.
    ASSERT_EQ(stamp.size(), 16u);
    // 19 bytes of magic text and 4 of version come once per object record, then both meshes, then
    // the 8 + 16 bytes of stamp.
    ASSERT_EQ(bytes.size(), 19 + 4 + first + second + 8 + 16);
    EXPECT_EQ(bytes.substr(19 + 4 + first + second), "LVXstamp" + stamp);
    EXPECT_EQ(bytes.substr(0, 19), "Velnor Quask Drembt");
    // memcpy reads values at any byte offset without alignment concerns, in the machine's own byte
    // order, as the file was written on this machine.
    auto i32 = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    auto f64 = [&](size_t at) {
        double v;
        std::memcpy(&v, bytes.data() + at, 8);
        return v;
    };
    EXPECT_EQ(i32(19), 256);
    const size_t m0 = 23;
    // A mesh without material stores -1 as its first header field, then the vertex count 3 and the
    // face count 2.
    EXPECT_EQ(i32(m0), -1);
    EXPECT_EQ(i32(m0 + 4), 3);
    EXPECT_EQ(i32(m0 + 8), 2);
    EXPECT_EQ(i32(m0 + 12), 0);
    const lvx_mesh_c* mesh = object->mesh(0);
    // 16 skips the mesh header, 24 * 2 reaches vertex 2, and 8 reaches the second of its three
    // doubles, position[1].
    EXPECT_EQ(f64(m0 + 16 + 24 * 2 + 8), mesh->vertices[2].position[1]);
    // A face is 3 int32 vertex indices (12 bytes), 3 uv pairs of doubles (48 bytes) and 3 normals
    // of three doubles (72 bytes), 132 in all; face 1 starts past all vertices and face 0.
    const size_t face1 = m0 + 16 + 24 * 3 + 132;
    EXPECT_EQ(i32(face1 + 4), mesh->faces[1].vertex_index[1]);
    // 12 skips the indices, 16 the first uv pair, and 8 the first double of uv[1].
    EXPECT_EQ(f64(face1 + 12 + 16 + 8), mesh->faces[1].uv[1][1]);
    // 60 skips indices and uvs, 24 * 2 the first two normals, and 16 two doubles of normal[2].
    EXPECT_EQ(f64(face1 + 60 + 24 * 2 + 16), mesh->faces[1].normal[2][2]);
    // The second mesh follows the first without another magic text, and its header holds 4
    // vertices and 1 face.
    const size_t m1 = m0 + first;
    EXPECT_EQ(i32(m1 + 4), 4);
    EXPECT_EQ(i32(m1 + 8), 1);
}

TEST_F(scene_file_test, load_save_load_keeps_text_and_meshes) {
    lvx_scene_c original;
    fill_scene(original);
    ASSERT_TRUE(original.save(scene_path("a").c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();

    lvx_scene_c loaded;
    ASSERT_TRUE(loaded.load(scene_path("a").c_str(), &trace)) << trace.text();
    EXPECT_EQ(trace.error_count + trace.warning_count, 0) << trace.text();
    ASSERT_EQ(loaded.frames.cnt(), 3);
    ASSERT_EQ(loaded.materials.cnt(), 2);
    EXPECT_EQ(loaded.frames[1]->cameras.cnt(), 2);
    // Mesh 1 of the box in frame 2 is its lamp mesh, so it must point to the loaded "Lamp"
    // material and not a copy.
    EXPECT_EQ(loaded.frames[2]->objects[1]->mesh(1)->material, loaded.find_material("Lamp"));
    EXPECT_EQ(loaded.frames[2]->objects[1]->index, 1);
    // A folder name holding a printf directive is only a name.
    ASSERT_TRUE(loaded.save(scene_path("b%s").c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();

    // The same, but for the stamp of each save.
    const std::string a_text = read("a/scene.lvx"), b_text = read("b%s/scene.lvx");
    // Each save makes a new stamp, so the texts differ only in it, and each companion file carries
    // the stamp of its own text.
    EXPECT_NE(text_stamp_of(a_text), text_stamp_of(b_text));
    EXPECT_EQ(without_text_stamp(b_text), without_text_stamp(a_text));
    for (const char* file : {"frame_000_00.bin", "frame_001_00.bin", "frame_002_00.bin"}) {
        const std::string b = read(std::string("b%s/frames/") + file);
        EXPECT_EQ(companion_stamp_of(b), text_stamp_of(b_text)) << file;
        EXPECT_EQ(without_companion_stamp(b), without_companion_stamp(read(std::string("a/frames/") + file))) << file;
    }
    // Saving read the frames that were not current and let them go again.
    EXPECT_EQ(loaded.frames[2]->objects[0]->mesh(0)->vertices, nullptr);

    // Text only: the companion files already there stay, and the text
    // still names their stamp.
    const std::string frame_0 = read("a/frames/frame_000_00.bin");
    // With SAVE_GEOMETRY_NONE the companion files stay as they are, so the text keeps naming their
    // stamp and comes out byte for byte the same.
    ASSERT_TRUE(loaded.save(scene_path("a").c_str(), &trace, SAVE_GEOMETRY_NONE)) << trace.text();
    EXPECT_EQ(read("a/scene.lvx"), a_text);
    EXPECT_EQ(read("a/frames/frame_000_00.bin"), frame_0);

    lvx_scene_c again;
    ASSERT_TRUE(again.load(scene_path("b%s").c_str(), &trace)) << trace.text();
    for (int32_t i = 0; i < 3; ++i) {
        // Switching frames reads that frame's companion file; its error text stays empty when the
        // read succeeds.
        again.set_frame(i);
        ASSERT_TRUE(again.current()->error.empty()) << again.current()->error.c_str();
        for (int32_t j = 0; j < 2; ++j)
            expect_same_geometry(*original.frames[i]->objects[j], *again.frames[i]->objects[j]);
    }
}

TEST_F(scene_file_test, companion_files_split_after_200000_faces) {
    lvx_scene_c original;
    lvx_frame_c* frame = original.add_frame();
    // 150000 and 100000 faces already pass 200000, so the third object starts a second file,
    // frame_000_01.bin.
    for (int32_t faces : {150000, 100000, 10}) {
        auto* object = new lvx_object_c;
        frame->add_object(object);
        add_seeded_mesh(*object, nullptr, 3, faces, faces);
    }
    ASSERT_TRUE(original.save(scene_path("a").c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();
    // Each object record here is the 23 bytes of magic and version, one mesh header, 3 vertices
    // and its faces.
    auto record = [](int64_t faces) { return uint64_t(23 + 16 + 24 * 3 + 132 * faces); };
    // Each of the two files ends in its own "LVXstamp" and 16-byte stamp.
    const uint64_t stamp = 8 + 16;
    EXPECT_EQ(std::filesystem::file_size(root / "a/frames/frame_000_00.bin"), record(150000) + record(100000) + stamp);
    EXPECT_EQ(std::filesystem::file_size(root / "a/frames/frame_000_01.bin"), record(10) + stamp);

    // The load counts every byte of both files, as they lie on the disk.
    lvx_scene_c loaded;
    progress_c progress;
    ASSERT_TRUE(loaded.load(scene_path("a").c_str(), &trace, &progress)) << trace.text();
    for (int32_t j = 0; j < 3; ++j) expect_same_geometry(*frame->objects[j], *loaded.frames[0]->objects[j]);
    // The progress total is the size of both files on disk, stamps included, and the load must
    // count all of it as done.
    const auto bytes = int64_t(record(150000) + record(100000) + record(10) + 2 * stamp);
    EXPECT_EQ(progress.total(), bytes);
    EXPECT_EQ(progress.done(), bytes);
}

TEST_F(scene_file_test, incremental_animations_keep_unchanged_objects_in_frame_0) {
    lvx_scene_c original;
    fill_scene(original);
    original.export_block.set_int(EXPORT_FLAG, EXPORT_FLAG_INCREMENTAL);
    ASSERT_TRUE(original.save(scene_path("a").c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();
    // Later frames hold the moving box alone: two mesh records.
    const size_t box = 23 + (16 + 24 * 5 + 132 * 4) + (16 + 24 * 3 + 132);
    EXPECT_EQ(without_companion_stamp(read("a/frames/frame_001_00.bin")).size(), box);

    lvx_scene_c loaded;
    ASSERT_TRUE(loaded.load(scene_path("a").c_str(), &trace)) << trace.text();
    const str_c folder = path_get_directory(scene_path("a").c_str());
    // Frame 2's base prefix points to frame 0's companion files, where the unchanged floor is
    // stored.
    EXPECT_STREQ(loaded.frames[2]->base_prefix.c_str(), lvx_frame_c::companion_prefix_of(folder.c_str(), 0).c_str());
    loaded.set_frame(2);
    ASSERT_TRUE(loaded.current()->error.empty()) << loaded.current()->error.c_str();
    // Frame 2's floor must equal frame 0's floor in the original, and its box must equal frame 2's
    // own box.
    expect_same_geometry(*original.frames[0]->objects[0], *loaded.frames[2]->objects[0]);
    expect_same_geometry(*original.frames[2]->objects[1], *loaded.frames[2]->objects[1]);

    // Saved again from a later frame, the unchanged floor still reaches frame 0.
    ASSERT_TRUE(loaded.save(scene_path("b").c_str(), &trace, SAVE_GEOMETRY_MOVING)) << trace.text();
    for (const char* file : {"frame_000_00.bin", "frame_002_00.bin"})
        EXPECT_EQ(without_companion_stamp(read(std::string("b/frames/") + file)),
                  without_companion_stamp(read(std::string("a/frames/") + file)))
            << file;
}

TEST_F(scene_file_test, folders_that_cannot_be_made_fail_the_save) {
    // A file under the folder's name keeps the scene folder from being made.
    write("blocker", "a file where the folder should be");
    lvx_scene_c scene;
    // Which folder, and the system's reason.
    const std::string blocked = at("blocker/scene.lvx");
    // The single error line names the folder and ends with the system's reason in parentheses.
    EXPECT_FALSE(scene.save(blocked.c_str(), &trace, SAVE_GEOMETRY_NONE));
    ASSERT_EQ(trace.lines.size(), 1u);
    const std::string said =
        "error: Could not create output folders: " + std::string(path_get_directory(blocked.c_str()).c_str()) + " (";
    EXPECT_EQ(trace.lines[0].substr(0, said.size()), said);
    // At least one character beyond the opening parenthesis, so the reason is not empty.
    EXPECT_GT(trace.lines[0].size(), said.size() + 1) << "a reason follows";
    trace.lines.clear();
    // A bare file name names no folder, so the save stops before writing anything, in the current
    // directory or anywhere.
    EXPECT_FALSE(scene.save("scene.lvx", &trace, SAVE_GEOMETRY_NONE));
    EXPECT_EQ(trace.lines, std::vector<std::string>{"error: Could not create output folders: the path names no folder"});
    EXPECT_FALSE(std::filesystem::exists("scene.lvx"));

    // Writing a file inside "c/scene.lvx" makes that path a folder.
    write("c/scene.lvx/keep", "");  // a folder in place of the scene file
    trace.lines.clear();
    // save_header gives no file when the scene path is a folder, and says so in one error line.
    EXPECT_EQ(scene.save_header(at("c/scene.lvx").c_str(), &trace), nullptr);
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines[0], "error: Could not create scene file " + at("c/scene.lvx") + ": it is a folder");
}

TEST_F(scene_file_test, damaged_or_missing_geometry_fails_the_load_naming_the_file) {
    lvx_scene_c scene;
    fill_scene(scene);
    ASSERT_TRUE(scene.save(scene_path("a").c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();
    // As exporters write them: the records alone, and a text without stamp.
    write("a/scene.lvx", without_text_stamp(read("a/scene.lvx")));
    const std::string bytes = without_companion_stamp(read("a/frames/frame_000_00.bin"));
    // The file, the object and what is wrong with its record are named.
    const size_t box = 23 + 16 + 24 * 4 + 132 * 3;  // past the floor's record
    struct damage_t {
        const char* what;
        std::string bytes;
        std::string why;
    } cases[] = {
        {"truncated", bytes.substr(0, bytes.size() - 1),
         "object 2 \"Box\", its record at byte " + std::to_string(box) +
             ": mesh 2 of 2: it claims 3 vertices and 1 faces, 204 bytes, but the file holds 203 more"},
        {"foreign magic",
         [&] {
             std::string b = bytes;
             // Changing the first byte breaks the magic text at the floor's record, at byte 0.
             b[0] = 'X';
             return b;
         }(),
         "object 1 \"Floor\", its record at byte 0: no object record here (the record's magic text is missing)"},
        {"index past the vertices",
         [&] {
             std::string b = bytes;
             const int32_t bad = 99;
             // 23 + 16 + 24 * 4 is the floor mesh's first face, and its first vertex index becomes
             // 99, past the mesh's 4 vertices.
             std::memcpy(b.data() + 23 + 16 + 24 * 4, &bad, 4);
             return b;
         }(),
         "object 1 \"Floor\", its record at byte 0: mesh 1 of 1: face 0 of 3 names vertex 99 of 4"},
    };
    for (const damage_t& c : cases) {
        // The same text is loaded against each damaged file, and the message must name the file,
        // the object and the fault.
        write("a/frames/frame_000_00.bin", c.bytes);
        lvx_scene_c loaded;
        trace.lines.clear();
        EXPECT_FALSE(loaded.load(scene_path("a").c_str(), &trace)) << c.what;
        EXPECT_NE(trace.text().find("frame_000_00.bin: " + c.why), std::string::npos) << c.what << ": " << trace.text();
    }
    // With the file gone, the load fails on opening it rather than on its contents.
    std::filesystem::remove(root / "a" / "frames" / "frame_000_00.bin");
    lvx_scene_c loaded;
    trace.lines.clear();
    EXPECT_FALSE(loaded.load(scene_path("a").c_str(), &trace));
    EXPECT_NE(trace.text().find("Could not open companion file"), std::string::npos) << trace.text();
}

TEST_F(scene_file_test, hand_written_texts_read_with_defaults_and_warnings) {
    // CR LF line ends, no version line, groups out of order, a material
    // line naming nothing, a camera without type, unnamed materials.
    const std::string text =
        "frameDef\r\n{\r\n"
        "\tcameraDef\r\n\t{\r\n\t\tposDef\r\n\t\t{\r\n\t\t\tcamx 2.5\r\n\t\t}\r\n\t}\r\n"
        "\tobjectDef\r\n\t{\r\n\t\tO 1 2.5\r\n\t\tmaterial \"Missing\"\r\n\t\tmaterial \"glass\"\r\n\t}\r\n"
        "}\r\n"
        "renderDef\r\n{\r\n\tcpu_threads 8\r\n}\r\n"
        "materialDef\r\n{\r\n\tparamsDef\r\n\t{\r\n\t\tname \"Glass\"\r\n\t}\r\n}\r\n"
        "materialDef\r\n{\r\n\tparamsDef\r\n\t{\r\n\t\ttwosided 1\r\n\t}\r\n}\r\n"
        "materialDef\r\n{\r\n\tparamsDef\r\n\t{\r\n\t\ttwosided 1\r\n\t}\r\n}\r\n";
    write("h/scene.lvx", text);
    // The object's record: two meshes without geometry.
    std::string record = "Velnor Quask Drembt";
    // The version, then two mesh headers each with material -1 and zero vertices and faces, for
    // the object's two material lines.
    const int32_t header[] = {256, -1, 0, 0, 0, -1, 0, 0, 0};
    record.append(reinterpret_cast<const char*>(header), sizeof header);
    write("h/frames/frame_000_00.bin", record);
    lvx_scene_c scene;
    ASSERT_TRUE(scene.load(at("h/scene.lvx").c_str(), &trace)) << trace.text();
    EXPECT_EQ(scene.render_block.get_int(RENDER_CPU_THREADS), 8);
    ASSERT_EQ(scene.frames.cnt(), 1);
    lvx_frame_c* frame = scene.frames[0];
    ASSERT_EQ(frame->cameras.cnt(), 1);
    // The camera group has no type line, yet the camera is made and its position is read.
    EXPECT_FLOAT_EQ(frame->cameras[0]->blocks[CAMERA_BLOCK_POS].get_float(CAMERA_CAMX), 2.5f);
    ASSERT_EQ(frame->objects.cnt(), 1);
    const lvx_object_c* object = frame->objects[0];
    // "O 1 2.5" gives two values; the third coordinate stays 0.
    EXPECT_EQ(object->O[0], 1.0);
    EXPECT_EQ(object->O[1], 2.5);
    EXPECT_EQ(object->O[2], 0.0);
    EXPECT_EQ(object->X[0], 1.0);  // no line: the default axis
    ASSERT_EQ(object->meshes.count, 2);
    ASSERT_NE(object->mesh(0)->material, nullptr);
    // A material line naming no material group makes a new material under that name rather than
    // leaving the mesh without one.
    EXPECT_STREQ(object->mesh(0)->material->blocks[MATERIAL_BLOCK_PARAMS].text(PARAMS_NAME), "Missing");
    // "glass" is found as the group named "Glass", so the name is matched without regard to case.
    EXPECT_EQ(object->mesh(1)->material, scene.materials[0]);
    // Three groups, three materials, and the made-up one.
    EXPECT_EQ(scene.materials.cnt(), 4);
    // Of all the irregular lines, only one gives a warning; the rest are read silently.
    EXPECT_EQ(trace.warning_count, 1) << trace.text();
}

TEST_F(scene_file_test, a_resolution_kept_to_the_largest_is_a_warning) {
    write("r/scene.lvx",
          "outputDef\n{\n\tResolution\n\t{\n\t\twidth 99999\n\t\theight 20000\n\t}\n}\n"
          "frameDef\n{\n}\n");
    lvx_scene_c scene;
    ASSERT_TRUE(scene.load(at("r/scene.lvx").c_str(), &trace)) << trace.text();
    // The one warning quotes both lines as written, and the width is held to resolution_max.
    EXPECT_EQ(trace.warning_count, 1) << trace.text();
    const std::string log = trace.text();
    EXPECT_NE(log.find("width 99999"), std::string::npos) << log;
    EXPECT_NE(log.find("height 20000"), std::string::npos) << log;
    const auto* resolution = static_cast<const lvx_resolution_c*>(scene.output_block.custom_data(OUTPUT_RESOLUTION));
    EXPECT_EQ(resolution->width(), resolution_max);
}

TEST_F(scene_file_test, textures_that_cannot_be_read_are_warned_once_per_path) {
    // Three materials' opacity maps: two use the same missing file, one a
    // file that is there (relative to the scene), one an inactive missing
    // file; the environment map is missing too.
    const auto material = [](const char* name, int active, const char* path) {
        return std::string("materialDef\n{\n\tparamsDef\n\t{\n\t\tname \"") + name +
               "\"\n\t\tOpacity\n\t\t{\n\t\t\tactive " + std::to_string(active) +
               "\n\t\t\tsubmapDef\n\t\t\t{\n\t\t\t\ttype bitmap\n\t\t\t\timageDef\n\t\t\t\t{\n"
               "\t\t\t\t\tpath \"" + path + "\"\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n";
    };
    const std::string text =
        "environmentDef\n{\n\tMap\n\t{\n\t\tactive 1\n\t\tsubmapDef\n\t\t{\n\t\t\ttype bitmap\n"
        "\t\t\timageDef\n\t\t\t{\n\t\t\t\tpath \"" + at("t/sky.hdr") + "\"\n\t\t\t}\n\t\t}\n\t}\n}\n" +
        material("A", 1, "missing.png") + material("B", 1, "missing.png") + material("C", 1, "there.tga") +
        material("D", 0, "off.png") + "frameDef\n{\n\tobjectDef\n\t{\n\t\tmaterial \"A\"\n\t}\n}\n";
    write("t/scene.lvx", text);
    std::string record = "Velnor Quask Drembt";
    // The version and one mesh header with material -1 and no geometry, for the object's one
    // material line.
    const int32_t header[] = {256, -1, 0, 0, 0};
    record.append(reinterpret_cast<const char*>(header), sizeof header);
    write("t/frames/frame_000_00.bin", record);
    // A 2 by 2 picture saved as "there.tga" beside the scene, so material C's relative path can be
    // read.
    img_c there(2, 2, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    ASSERT_TRUE(there.save(at("t/there.tga").c_str(), 0));

    lvx_scene_c scene;
    ASSERT_TRUE(scene.load(at("t/scene.lvx").c_str(), &trace)) << trace.text();
    // Two warnings: one for "missing.png" shared by A and B, one for the environment's sky.hdr;
    // the inactive map is not read at all.
    EXPECT_EQ(trace.warning_count, 2) << trace.text();
    const std::string log = trace.text();
    const size_t first = log.find("missing.png");
    EXPECT_NE(first, std::string::npos) << log;
    // In one line: as written, and where it was looked for.
    EXPECT_EQ(log.find("missing.png", log.find('\n', first)), std::string::npos) << log;
    EXPECT_NE(log.find(at("t/sky.hdr")), std::string::npos) << log;
    EXPECT_EQ(log.find("there.tga"), std::string::npos) << log;
    EXPECT_EQ(log.find("off.png"), std::string::npos) << log;
}

// A map row's group as the map editor writes it: the map's own path line
// holds the picture's file name, the bitmap's Path the picture.
std::string map_row(const char* row, const std::string& named, const std::string& picture) {
    // The map's own path line holds the name given by the argument "named", while only the
    // bitmap's imageDef holds the picture's path.
    std::string text = std::string("\t") + row + "\n\t{\n\t\tactive 1\n\t\tpath \"" + named +
                       "\"\n\t\tsubmapDef\n\t\t{\n\t\t\ttype bitmap\n";
    // An empty picture leaves the bitmap without an imageDef group and so without a picture path.
    if (!picture.empty()) text += "\t\t\timageDef\n\t\t\t{\n\t\t\t\tpath \"" + picture + "\"\n\t\t\t}\n";
    return text + "\t\t}\n\t}\n";
}

const lvx_submap_bitmap_c* bitmap_of(const pblock_c& block, int32_t row) {
    const auto* map = static_cast<const lvx_map_c*>(block.custom_data(row));
    // Null when the row has no map data or its submap is not a bitmap.
    return map ? dynamic_cast<const lvx_submap_bitmap_c*>(map->submap.get()) : nullptr;
}

// The scene's own maps find a relative picture below the scene's folder, as
// archives write them ("maps/...") or beside it, and an absolute one where
// it is, whatever the current directory holds under the same names.
TEST_F(scene_file_test, the_scenes_own_maps_find_relative_pictures_beside_the_scene) {
    const auto picture = [&](const std::string& relative, const rgb8_t& colour) {
        img_c image(2, 2, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
        image.fill(&colour);
        // Folders for the picture are made first, since the image save does not make them.
        std::filesystem::create_directories((root / relative).parent_path());
        EXPECT_TRUE(image.save(at(relative).c_str(), 0));
    };
    picture("s/maps/sky.tga", img_red);
    picture("s/sky.tga", img_blue);
    picture("elsewhere/sky.tga", img_yellow);
    // Decoys under the same relative names in the current directory.
    picture("cwd/maps/sky.tga", img_green);
    picture("cwd/sky.tga", img_green);
    // From here on, relative paths that were resolved against the current directory would find the
    // green decoys instead of the expected colours.
    std::filesystem::current_path(root / "cwd");

    const struct {
        const char* group;
        const char* row;
        std::function<const pblock_c&(const lvx_scene_c&)> block;
        int32_t value;
    } maps[] = {
        {"environmentDef", "Map", [](const lvx_scene_c& s) -> const pblock_c& { return s.environment_block; },
         MAPPING_MAP},
        {"backgroundDef", "Map", [](const lvx_scene_c& s) -> const pblock_c& { return s.background_block; },
         MAPPING_MAP},
        {"reflectionDef", "Map", [](const lvx_scene_c& s) -> const pblock_c& { return s.reflection_block; },
         MAPPING_MAP},
        {"lens1Def", "Aperture", [](const lvx_scene_c& s) -> const pblock_c& { return s.tonemap.lens[1]; },
         TONEMAP_LENS_APERTURE},
    };
    const struct {
        std::string path;
        rgb8_t colour;
    } paths[] = {{"maps/sky.tga", img_red}, {"sky.tga", img_blue}, {at("elsewhere/sky.tga"), img_yellow}};
    // Each map group is tried with each path: below the scene folder, beside it, and absolute;
    // every one must load its own colour without a warning.
    for (const auto& m : maps)
        for (const auto& p : paths) {
            SCOPED_TRACE(std::string(m.group) + " " + p.path);
            write("s/scene.lvx", std::string(m.group) + "\n{\n" + map_row(m.row, "sky.tga", p.path) +
                                     "}\nframeDef\n{\n}\n");
            lvx_scene_c scene;
            trace.lines.clear();
            ASSERT_TRUE(scene.load(at("s/scene.lvx").c_str(), &trace)) << trace.text();
            EXPECT_EQ(trace.warning_count, 0) << trace.text();
            // The row value picks the map's custom data within the block that the group fills.
            const lvx_submap_bitmap_c* bitmap = bitmap_of(m.block(scene), m.value);
            ASSERT_NE(bitmap, nullptr);
            ASSERT_TRUE(bitmap->loaded);
            ASSERT_EQ(bitmap->image().w(), 2);
            // Pixel (1,1) of the filled picture must match the 3 colour bytes of the expected
            // file.
            EXPECT_EQ(std::memcmp(bitmap->image().pixel_at(1, 1), &p.colour, 3), 0);
        }
    // The blending set's diaphragm maps are the shown set's too (the last
    // text written).
    lvx_scene_c scene;
    // The file still holds the loop's last text, lens1Def with the absolute yellow picture.
    ASSERT_TRUE(scene.load(at("s/scene.lvx").c_str(), &trace)) << trace.text();
    const lvx_submap_bitmap_c* shown = bitmap_of(scene.tonemap.lens[0], TONEMAP_LENS_APERTURE);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->loaded);
    // Loading lens1Def must also fill lens[0], so the set shown gets the same yellow picture.
    EXPECT_EQ(std::memcmp(shown->image().pixel_at(0, 0), &img_yellow, 3), 0);
}

// A picture named only by the map's own path line is not read (that line
// names the map, the bitmap's Path its picture): the placeholder shows, and
// the log says why.
TEST_F(scene_file_test, a_picture_named_only_by_the_maps_path_line_is_a_warning) {
    img_c image(2, 2, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    image.fill(&img_red);
    std::filesystem::create_directories(root / "p");
    // The picture exists beside the scene, so the warning cannot be about a missing file.
    ASSERT_TRUE(image.save(at("p/sky8k.tga").c_str(), 0));
    // The environment map names sky8k.tga in its own path line only; the background's map is named
    // "Bitmap" with no picture.
    write("p/scene.lvx", "environmentDef\n{\n" + map_row("Map", "sky8k.tga", "") + "}\n" +
                             "backgroundDef\n{\n" + map_row("Map", "Bitmap", "") + "}\nframeDef\n{\n}\n");
    lvx_scene_c scene;
    ASSERT_TRUE(scene.load(at("p/scene.lvx").c_str(), &trace)) << trace.text();
    // Without an imageDef path the bitmap is not read, even though a file under the map's name is
    // there.
    EXPECT_FALSE(bitmap_of(scene.environment_block, MAPPING_MAP)->loaded);
    // An empty bitmap under the name the map editor gives it is no warning.
    EXPECT_EQ(trace.warning_count, 1) << trace.text();
    // The one warning is for the environment; the empty bitmap named "Bitmap" gives none.
    EXPECT_NE(trace.text().find("Texture sky8k.tga is named only by its map's path line, not by its bitmap's Path: "
                                "shown as a placeholder"),
              std::string::npos)
        << trace.text();
}

// A picture that cannot be read is named as the scene writes it and, for a
// relative path, where it was looked for.
TEST_F(scene_file_test, an_unreadable_picture_is_named_with_the_file_looked_for) {
    std::filesystem::create_directories(root / "p");
    // The first picture path is relative to the scene folder, the second absolute.
    write("p/scene.lvx", "environmentDef\n{\n" + map_row("Map", "gone", "maps/gone.tga") + "}\n" +
                             "backgroundDef\n{\n" + map_row("Map", "lost", at("lost.tga")) + "}\nframeDef\n{\n}\n");
    lvx_scene_c scene;
    ASSERT_TRUE(scene.load(at("p/scene.lvx").c_str(), &trace)) << trace.text();
    const std::string text = trace.text();
    EXPECT_EQ(trace.warning_count, 2) << text;
    // file_path gives where the relative picture was looked for, below the scene folder.
    str_c looked_for("%s", bitmap_of(scene.environment_block, MAPPING_MAP)->file_path().c_str());
    EXPECT_EQ(std::filesystem::path(looked_for.c_str()), root / "p" / "maps" / "gone.tga");
    // A relative path's warning names the path as written and the file looked for.
    EXPECT_NE(text.find("Texture maps/gone.tga could not be read from " + std::string(looked_for.c_str()) +
                        ": shown as a placeholder"),
              std::string::npos)
        << text;
    // An absolute path's warning names only the path, since it was looked for where it is.
    EXPECT_NE(text.find("Texture " + at("lost.tga") + " could not be read: shown as a placeholder"), std::string::npos)
        << text;
}

TEST_F(scene_file_test, texts_without_frames_or_that_do_not_parse_fail_the_load) {
    struct case_t {
        const char* what;
        const char* text;
        const char* message;
    } cases[] = {
        {"no frame", "LVXVersion 256\nrenderDef\n{\n\tcpu_threads 8\n}\n", "holds no frame"},
        {"broken", "renderDef\n{\n\tcpu_threads 8\n", "Could not read scene file"},
    };
    for (const case_t& c : cases) {
        write("s/scene.lvx", c.text);
        lvx_scene_c scene;
        trace.lines.clear();
        EXPECT_FALSE(scene.load(at("s/scene.lvx").c_str(), &trace)) << c.what;
        EXPECT_NE(trace.text().find(c.message), std::string::npos) << c.what << ": " << trace.text();
    }
    lvx_scene_c scene;
    // A scene file that does not exist also fails the load.
    EXPECT_FALSE(scene.load(at("s/none.lvx").c_str(), &trace));
}

// The scene text saved over a good one and failing part way leaves the good
// one, every other file as it was and no file beside them, and says why.
TEST_F(scene_file_test, a_failed_save_keeps_the_old_text) {
    lvx_scene_c scene;
    fill_scene(scene);
    const std::string path = scene_path("a");
    std::string said;
    // The helper runs the save under failing writes and checks that the old text and the other
    // files stay and no extra file is left.
    expect_failed_saves_keep_the_old_file(path, [&] {
        trace_lines_c log;
        const bool saved = scene.save(path.c_str(), &log, SAVE_GEOMETRY_ALL);
        // Messages of every attempt are gathered, so one of them must name the scene file and the
        // write failure.
        said += log.text();
        return saved;
    });
    EXPECT_NE(said.find("Could not write scene file " + path + ": the file could not be written (" +
                        failing_write_words() + ")"),
              std::string::npos)
        << said;
#ifndef _WIN32
    // The save runs under the helper's file size limit, and returns "saved" or the log for the
    // helper to check.
    expect_a_file_size_limit_named([&] {
        trace_lines_c log;
        return scene.save(path.c_str(), &log, SAVE_GEOMETRY_ALL) ? std::string("saved") : log.text();
    });
#endif
}

}  // namespace
