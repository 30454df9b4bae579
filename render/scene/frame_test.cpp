/*
 * Tests a frame's reading of companion files written the way the scene writer splits them,
 * incremental frames that take still objects from frame 0's files, failures whose text names the
 * file, and the in-memory cases of arrays, prefix, alias lookup and camera types. The fixture
 * writes plain object records under the prefix with a two-digit number in a temporary folder. It
 * then activates frames whose objects hold only meshes without arrays.
 */
#include "render/scene/frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/path.h"
#include "render/scene/camera.h"
#include "render/scene/mesh.h"
#include "render/scene/mesh_testing.h"
#include "render/scene/object.h"
#include "testing/temp_folder.h"

namespace {

// An object with one mesh of n faces (geometry held).
lvx_object_c* object_with_faces(int32_t n, const char* alias = "Object") {
    auto* object = new lvx_object_c;
    object->blocks[OBJECT_BLOCK_OBJECT].set_text(OBJECT_ALIAS, alias);
    lvx_mesh_c* mesh = object->add_mesh(nullptr);
    std::unique_ptr<lvx_mesh_c> source(make_triangle_mesh(n));
    // The swaps move the built arrays and counts into the object's mesh, and the unique_ptr frees
    // whatever the new mesh held before.
    std::swap(mesh->vertices, source->vertices);
    std::swap(mesh->vertex_count, source->vertex_count);
    std::swap(mesh->faces, source->faces);
    std::swap(mesh->face_count, source->face_count);
    return object;
}

// An object with one mesh and no geometry, as the scene reader makes it.
lvx_object_c* object_to_read(bool moving = false) {
    auto* object = new lvx_object_c;
    object->add_mesh(nullptr);
    object->blocks[OBJECT_BLOCK_FLAGS].set_int(OBJECT_MOVING, moving);
    // Both are set because activate picks the own record of an incremental frame by
    // moving_on_disk, not by the flag.
    object->moving_on_disk = moving;  // as read from a text
    return object;
}

class frame_files_test : public temp_folder_test {
protected:
    std::string prefix(int32_t frame) {
        // The frames folder must exist before any file is opened under the prefix.
        std::filesystem::create_directories(root / "frames");
        return lvx_frame_c::companion_prefix_of(root.string().c_str(), frame).c_str();
    }

    // Writes the objects as the scene writer does: a new file once more
    // than 200000 faces went into the current one.
    void write_companions(const std::string& file_prefix, const std::vector<lvx_object_c*>& objects) {
        int32_t number = 0, faces = 0;
        std::FILE* file = nullptr;
        for (size_t i = 0; i < objects.size(); ++i) {
            // Names run 00.bin, 01.bin and so on; a file is opened only when an object is about to
            // be written.
            if (!file) file = std::fopen((file_prefix + (number < 10 ? "0" : "") + std::to_string(number) + ".bin").c_str(), "wb");
            ASSERT_NE(file, nullptr);
            // write_binary gives the faces written, summed for the current file.
            faces += objects[i]->write_binary(file);
            // The check comes after the write, so the object that passes companion_file_faces
            // still ends the current file and only the next object opens a new one.
            if (faces > companion_file_faces) {
                std::fclose(file);
                file = nullptr;
                ++number;
                faces = 0;
            }
        }
        if (file) std::fclose(file);
        // The helper owns the objects it writes and deletes them.
        for (lvx_object_c* object : objects) delete object;
    }
};

TEST_F(frame_files_test, files_switch_once_more_than_200000_faces_were_read) {
    const std::string p = prefix(0);
    // 150000 + 100000 = 250000 passes 200000 after the second object, so objects 0 and 1 land in
    // 00.bin and object 2 in 01.bin; the reader must switch at the same point.
    write_companions(p, {object_with_faces(150000), object_with_faces(100000), object_with_faces(10)});
    ASSERT_TRUE(std::filesystem::exists(p + "01.bin"));

    lvx_frame_c frame;
    frame.companion_prefix.set(p.c_str());
    for (int i = 0; i < 3; ++i) frame.add_object(object_to_read());
    ASSERT_TRUE(frame.activate()) << frame.error.c_str();
    EXPECT_EQ(frame.objects[0]->face_count(), 150000);
    EXPECT_EQ(frame.objects[1]->face_count(), 100000);
    EXPECT_EQ(frame.objects[2]->face_count(), 10);
    EXPECT_TRUE(frame.error.empty());

    // The arrays go but the counts stay, and activate reads again from 00.bin because each call
    // builds fresh readers.
    frame.deactivate();
    EXPECT_EQ(frame.objects[0]->mesh(0)->faces, nullptr);
    EXPECT_EQ(frame.objects[0]->mesh(0)->face_count, 150000);  // counts stay
    ASSERT_TRUE(frame.activate());
    EXPECT_EQ(frame.objects[2]->face_count(), 10);
}

TEST_F(frame_files_test, incremental_frames_read_still_objects_from_frame_0) {
    write_companions(prefix(0), {object_with_faces(1), object_with_faces(2), object_with_faces(3)});
    // Frame 3's files hold only the record of the moving object, 7 faces.
    write_companions(prefix(3), {object_with_faces(7)});  // only the moving object

    lvx_frame_c frame;
    frame.companion_prefix.set(prefix(3).c_str());
    frame.base_prefix.set(prefix(0).c_str());
    frame.add_object(object_to_read());
    // Only the middle object moves: it is read from frame 0 with 2 faces, then replaced by frame
    // 3's record of 7.
    frame.add_object(object_to_read(true));
    frame.add_object(object_to_read());
    ASSERT_TRUE(frame.activate()) << frame.error.c_str();
    EXPECT_EQ(frame.objects[0]->face_count(), 1);
    EXPECT_EQ(frame.objects[1]->face_count(), 7);
    EXPECT_EQ(frame.objects[2]->face_count(), 3);
}

TEST_F(frame_files_test, incremental_frame_without_moving_objects_opens_none_of_its_own) {
    write_companions(prefix(0), {object_with_faces(1), object_with_faces(2)});
    lvx_frame_c frame;
    // The own reader opens a file only on its first read, which never comes without a moving
    // object, and finishing with no file open succeeds.
    frame.companion_prefix.set(prefix(5).c_str());  // no such files
    frame.base_prefix.set(prefix(0).c_str());
    frame.add_object(object_to_read());
    frame.add_object(object_to_read());
    EXPECT_TRUE(frame.activate()) << frame.error.c_str();
    EXPECT_EQ(frame.objects[1]->face_count(), 2);
}

TEST_F(frame_files_test, missing_or_damaged_files_fail_naming_the_file) {
    const std::string p = prefix(0);
    lvx_frame_c frame;
    frame.companion_prefix.set(p.c_str());
    frame.add_object(object_to_read());
    frame.add_object(object_to_read());
    // With no files yet, the first read fails to open 00.bin.
    EXPECT_FALSE(frame.activate());
    EXPECT_NE(std::string(frame.error.c_str()).find(p + "00.bin"), std::string::npos) << frame.error.c_str();

    // 00.bin holds one record, so the second object's read starts exactly at the end of the file,
    // at byte size.
    write_companions(p, {object_with_faces(4)});  // the second object is missing
    const size_t size = std::filesystem::file_size(p + "00.bin");
    frame.objects[1]->blocks[OBJECT_BLOCK_OBJECT].set_text(OBJECT_ALIAS, "Sphere");
    EXPECT_FALSE(frame.activate());
    // The message counts objects from 1 and names the alias and the byte where the record should
    // have begun.
    EXPECT_EQ(std::string(frame.error.c_str()), "Damaged companion file " + p + "00.bin: object 2 \"Sphere\", its "
                                                "record at byte " + std::to_string(size) +
                                                    ": the file ends before its record");
    // The failure leaves the first object's geometry in place and gives the second none.
    EXPECT_EQ(frame.objects[0]->face_count(), 4);  // read before the damage
    EXPECT_EQ(frame.objects[1]->mesh(0)->faces, nullptr);
}

TEST(frame, built_in_memory_keeps_its_arrays) {
    lvx_frame_c frame;
    frame.add_object(object_with_faces(3));
    // companion_prefix is empty, so both calls return at once and the 3 faces stay.
    EXPECT_TRUE(frame.activate());
    frame.deactivate();
    EXPECT_EQ(frame.objects[0]->face_count(), 3);
}

TEST(frame, companion_prefix_names_the_frames_folder) {
    str_c expected("scenes/demo/frames/frame_012_");
    // The expected text is converted the same way, so the test holds on every system.
    path_to_active_os(expected.data());
    // The folder ends in a separator, yet the expected prefix holds no doubled one.
    EXPECT_STREQ(lvx_frame_c::companion_prefix_of("scenes/demo/", 12).c_str(), expected.c_str());
}

TEST(frame, finds_objects_by_alias_ignoring_case) {
    lvx_frame_c frame;
    frame.add_object(object_with_faces(1, "Floor"));
    frame.add_object(object_with_faces(1, "Lamp"));
    EXPECT_EQ(frame.find_object("LAMP"), frame.objects[1]);
    // Only whole aliases match; a leading part such as "Lam" gives null.
    EXPECT_EQ(frame.find_object("Lam"), nullptr);
    EXPECT_EQ(frame.find_object("Box"), nullptr);
}

TEST(frame, adds_photographic_cameras_only) {
    lvx_frame_c frame;
    // The type compares without case, so "Photographic" is accepted.
    lvx_camera_c* camera = frame.add_camera("Photographic");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->type_id(), CAMERA_TYPE_PHOTOGRAPHIC);
    EXPECT_EQ(frame.add_camera("fisheye"), nullptr);
    // The unknown type added nothing, so one camera remains.
    EXPECT_EQ(frame.cameras.cnt(), 1);
}

}  // namespace
