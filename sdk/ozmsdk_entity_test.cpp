/*
 * Exercises the entity handles through a real scene with GoogleTest. It covers which handle class
 * each kind gets, kind names and icons, state shared between copies, name copying, camera angles
 * and optics writes, camera aiming, model vertex frames, and surface evaluation and tessellation.
 * wrap pairs each handle with the scene's destroy_entity_wrapper in a unique_ptr, and one_entity_t
 * builds a scene holding one entity. Several tests reach through get_internal to the runtime
 * entity to set up or check values directly.
 */
#include "ozmsdk_entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "ozmsdk_img.h"
#include "ozmsdk_scene.h"
#include "render/scene/lens.h"
#include "rt/world/entity_camera.h"

namespace {

using entity_ptr = std::unique_ptr<ozmsdk_entity_c, void (*)(ozmsdk_entity_c*)>;

// unique_ptr never calls its deleter on null, so a missing index yields an empty handle that
// destroy_entity_wrapper never sees.
entity_ptr wrap(ozmsdk_scene_c& scene, OZMSDK_ENTITY kind, int i) {
    return {scene.create_entity_wrapper(kind, i), &ozmsdk_scene_c::destroy_entity_wrapper};
}

// A scene of one entity and a handle on it.
struct one_entity_t {
    // The new entity is the only one of its kind, so index 0 wraps it.
    one_entity_t(OZMSDK_ENTITY kind, const char* name) {
        ozmsdk_vec3_c origin(0);
        scene.add_entity(kind, name, &origin);
        handle = wrap(scene, kind, 0);
    }
    // scene is declared before handle, so handle is destroyed first, while the scene still exists.
    ozmsdk_scene_c scene;
    // A unique_ptr with a function-pointer deleter cannot be default-constructed, so handle starts
    // null with the deleter set and the constructor assigns the real one.
    entity_ptr handle{nullptr, &ozmsdk_scene_c::destroy_entity_wrapper};
};

void expect_vec_within(const ozmsdk_vec3_c& v, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST(SdkEntity, EachKindGetsItsOwnHandleClass) {
    ozmsdk_scene_c scene;
    ozmsdk_vec3_c origin(0);
    // Each kind is added once at the origin, and each add must return 0.
    for (OZMSDK_ENTITY kind : {OZMSDK_ENTITY_MODEL, OZMSDK_ENTITY_SURFACE, OZMSDK_ENTITY_CAMERA, OZMSDK_ENTITY_LIGHT,
                               OZMSDK_ENTITY_TAG})
        ASSERT_EQ(scene.add_entity(kind, "e", &origin), 0);
    // Each wrap temporary is destroyed at the end of its statement, releasing its wrapper before
    // the next one is made.
    EXPECT_NE(dynamic_cast<ozmsdk_entity_model_c*>(wrap(scene, OZMSDK_ENTITY_MODEL, 0).get()), nullptr);
    EXPECT_NE(dynamic_cast<ozmsdk_entity_surface_c*>(wrap(scene, OZMSDK_ENTITY_SURFACE, 0).get()), nullptr);
    EXPECT_NE(dynamic_cast<ozmsdk_entity_camera_c*>(wrap(scene, OZMSDK_ENTITY_CAMERA, 0).get()), nullptr);
    EXPECT_NE(dynamic_cast<ozmsdk_entity_light_c*>(wrap(scene, OZMSDK_ENTITY_LIGHT, 0).get()), nullptr);
    entity_ptr tag = wrap(scene, OZMSDK_ENTITY_TAG, 0);
    ASSERT_NE(tag, nullptr);
    // typeid on the dereferenced pointer gives the dynamic type, so a tag must get the plain base
    // class and not a derived one.
    EXPECT_EQ(typeid(*tag), typeid(ozmsdk_entity_c));
    // Only one tag exists, so index 1 yields no wrapper.
    EXPECT_EQ(wrap(scene, OZMSDK_ENTITY_TAG, 1), nullptr);
    // A light has no uvwable wrapper.
    EXPECT_EQ(scene.create_uvwable_wrapper(OZMSDK_ENTITY_LIGHT, 0, 0), nullptr);
}

TEST(SdkEntity, KindNamesAndIcons) {
    EXPECT_STREQ(ozmsdk_entity_c::ve_name(OZMSDK_ENTITY_LIGHT), "Light");
    EXPECT_STREQ(ozmsdk_entity_c::ve_short_name(OZMSDK_ENTITY_LIGHT), "lights");
    ozmsdk_img_c icon;
    ASSERT_TRUE(ozmsdk_entity_c::ve_icon(OZMSDK_ENTITY_LIGHT, &icon, false));
    EXPECT_EQ(icon.w(), 32);
    EXPECT_EQ(icon.h(), 32);
    EXPECT_EQ(icon.format(), OZMSDK_IMG_FORMAT_RGB8);
    // A null image is refused rather than drawn into.
    EXPECT_FALSE(ozmsdk_entity_c::ve_icon(OZMSDK_ENTITY_LIGHT, nullptr, false));
}

TEST(SdkEntity, CopiesShareTheEntityAndOutliveNothing) {
    ozmsdk_scene_c scene;
    ozmsdk_vec3_c origin(1, 2, 3);
    scene.add_entity(OZMSDK_ENTITY_TAG, "tag", &origin);
    {
        entity_ptr handle = wrap(scene, OZMSDK_ENTITY_TAG, 0);
        // The copy shares internal with the handle, so a move made through the copy is seen
        // through the handle.
        ozmsdk_entity_c copy(*handle);
        ozmsdk_vec3_c moved(4, 5, 6);
        copy.set_O(&moved);
        ozmsdk_vec3_c seen;
        handle->get_O(&seen);
        expect_vec_within(seen, 4, 5, 6);
    }
    // Both handles are gone; the entity stays where the copy put it.
    entity_ptr again = wrap(scene, OZMSDK_ENTITY_TAG, 0);
    ozmsdk_mat4_c ilcs;
    again->get_ilcs(&ilcs);
    // Applying ilcs to the origin yields the position set through the copy, so the move outlived
    // both handles.
    expect_vec_within(ilcs * ozmsdk_vec3_c(0), 4, 5, 6);
}

TEST(SdkEntity, NamesAreWrittenAsTheirValuesAndCutToTheBuffer) {
    ozmsdk_scene_c scene;
    ozmsdk_vec3_c origin(0);
    scene.add_entity(OZMSDK_ENTITY_LIGHT, "a rather long light name", &origin);
    char text[8];
    // An 8-byte buffer holds 7 characters and the terminator, and the cut makes the call return
    // false.
    EXPECT_FALSE(scene.get_entity_name(OZMSDK_ENTITY_LIGHT, 0, text, sizeof text));
    EXPECT_STREQ(text, "a rathe");
    char whole[64];
    EXPECT_TRUE(wrap(scene, OZMSDK_ENTITY_LIGHT, 0)->get_name(whole, sizeof whole));
    EXPECT_STREQ(whole, "a rather long light name");

    // A name value that holds a number reads as its short text.
    pdata_c& name = static_cast<ozm_entity_c*>(wrap(scene, OZMSDK_ENTITY_LIGHT, 0)->get_internal())
                        ->blocks[0].value(ENTITY_NAME)->value;
    // The name value is retyped to a float to check how a value that is not text gets written.
    name.set_type(PDATA_FLOAT);
    // 2.5 prints as "2.5", and 2.0 keeps one decimal as "2.0".
    for (auto [number, expected] : {std::pair{2.5f, "2.5"}, std::pair{2.0f, "2.0"}}) {
        name.set_float(number);
        EXPECT_TRUE(scene.get_entity_name(OZMSDK_ENTITY_LIGHT, 0, whole, sizeof whole));
        EXPECT_STREQ(whole, expected);
    }
    // A missing entity returns false and still leaves an empty string in the buffer.
    EXPECT_FALSE(scene.get_entity_name(OZMSDK_ENTITY_LIGHT, 1, whole, sizeof whole));
    EXPECT_STREQ(whole, "");
}

TEST(SdkEntity, CameraFieldsOfViewFollowTheFocalLength) {
    one_entity_t one(OZMSDK_ENTITY_CAMERA, "cam");
    auto* camera = static_cast<ozmsdk_entity_camera_c*>(one.handle.get());
    auto* entity = static_cast<ozm_entity_camera_c*>(camera->get_internal());
    auto* lens = static_cast<lvx_lens_c*>(entity->blocks[CAMERA_ENTITY_OPTICS].custom_data(CAMERA_ENTITY_LENS));
    ASSERT_NE(lens, nullptr);
    // The angles divide by the lens diameter, so 36 gives hfov = 2 atan(18 / 36) = 2 atan(0.5).
    lens->block.set_float(LENS_DIAMETER, 36);
    EXPECT_NEAR(camera->get_hfov(), 0.9273, 1e-4);
    EXPECT_NEAR(camera->get_vfov(), 2 * std::atan(13.5 / 36), 1e-6);
    EXPECT_NEAR(camera->get_dfov(), 2 * std::atan(22.5 / 36), 1e-6);

    camera->set_targetdist(250);
    camera->set_autofocus(true);
    // Both setters write into the optics block; autofocus true reads back as the integer 1.
    EXPECT_EQ(entity->blocks[CAMERA_ENTITY_OPTICS].get_float(CAMERA_ENTITY_TARGET_DIST), 250.0f);
    EXPECT_EQ(entity->blocks[CAMERA_ENTITY_OPTICS].get_int(CAMERA_ENTITY_AUTO_FOCUS), 1);
}

TEST(SdkEntity, ACameraAimedAlongYLooksAlongYAfterCompile) {
    one_entity_t one(OZMSDK_ENTITY_CAMERA, "cam");
    auto* camera = static_cast<ozmsdk_entity_camera_c*>(one.handle.get());
    ozmsdk_vec3_c dir(0, 1, 0);
    camera->set_from_dir(&dir);
    // compile runs, with a null trace, before the camera frame is read.
    camera->compile(nullptr);
    ozmsdk_vec3_c v;
    camera->get_X(&v);
    // The entity's X axis follows the aim direction, and the camera's lift is world up.
    expect_vec_within(v, 0, 1, 0);
    camera->get_wfwd(&v);
    expect_vec_within(v, 0, 1, 0);
    camera->get_lift(&v);
    expect_vec_within(v, 0, 0, 1);
}

TEST(SdkModel, VerticesGetAnOrthonormalFrameAndTwoUvSets) {
    one_entity_t one(OZMSDK_ENTITY_MODEL, "model");
    auto* model = static_cast<ozmsdk_entity_model_c*>(one.handle.get());
    // create(1) must come before create_mesh(0, ...), which indexes the mesh made here.
    ASSERT_TRUE(model->create(1));
    ASSERT_TRUE(model->create_mesh(0, 3, 1, 0));
    ozmsdk_vec3_c p(1, 2, 3), n(0, 0, 1);
    model->set_mesh_v(0, 0, &p, &n);
    ozmsdk_vec2_c first(0.25f, 0.5f), second(0.75f, 1);
    model->set_mesh_uv(0, 0, 0, &first);
    model->set_mesh_uv(0, 0, 1, &second);
    ozmsdk_v_t v;
    model->mesh_v(0, 0, &v);
    expect_vec_within(v.p, 1, 2, 3);
    // t and b must be of unit length and orthogonal to n and to each other, whatever directions
    // vec3_basis picks for them.
    EXPECT_NEAR(v.t.length(), 1, 1e-6);
    EXPECT_NEAR(v.b.length(), 1, 1e-6);
    EXPECT_NEAR(v.t * n, 0, 1e-6);
    EXPECT_NEAR(v.b * n, 0, 1e-6);
    EXPECT_NEAR(v.t * v.b, 0, 1e-6);
    EXPECT_EQ(v.uv.x, 0.25f);
    EXPECT_EQ(v.uv.y, 0.5f);
    EXPECT_EQ(v.uv2.x, 0.75f);
    EXPECT_EQ(v.uv2.y, 1.0f);
    // A negative vertex count is refused and leaves the mesh's 3 vertices in place.
    EXPECT_FALSE(model->create_mesh(0, -1, 1, 0));
    EXPECT_EQ(model->mesh_nv(0), 3);
}

TEST(SdkSurface, ABilinearPatchEvaluatesAndTessellatesAtCompile) {
    one_entity_t one(OZMSDK_ENTITY_SURFACE, "patch");
    auto* surface = static_cast<ozmsdk_entity_surface_c*>(one.handle.get());
    ASSERT_TRUE(surface->create(1));
    // Degree 1 both ways over the square 0..10: knots 0 0 1 1.
    ASSERT_TRUE(surface->create_patch(0, 1, 1, 3, 3, 0, false));
    // Control points sit at the four corners of the square, each with weight 1.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            ozmsdk_vec3_c p(10.0f * i, 10.0f * j, 0);
            surface->set_patch_cv(0, i, j, &p, 1);
        }
    // Four knots each way: two at 0, then two at 1.
    for (int m = 0; m < 4; ++m) {
        surface->set_patch_ku(0, m, m < 2 ? 0.0f : 1.0f);
        surface->set_patch_kv(0, m, m < 2 ? 0.0f : 1.0f);
    }
    EXPECT_EQ(surface->np(), 1);
    // No tessellation exists before compile, so the patch's mesh has no vertices yet.
    EXPECT_EQ(surface->patch_nv(0), 0);
    EXPECT_EQ(surface->patch_num_trim_loops(0), 0);
    EXPECT_FALSE(surface->patch_rev(0));
    ozmsdk_vec3_c p, n;
    surface->patch_evalp_01(0, &p, 0.25f, 0.5f);
    expect_vec_within(p, 2.5f, 5, 0);
    surface->patch_evalN_01(0, &n, 0.25f, 0.5f);
    // Only the size of the normal's z is checked, so either orientation passes.
    EXPECT_NEAR(std::fabs(n.z), 1, 1e-5);
    surface->compile(nullptr);
    // The flat square needs no boundary splits: two triangles over its
    // four corners once the model's compile has welded them.
    ASSERT_EQ(surface->patch_nt(0), 2);
    ASSERT_EQ(surface->patch_nv(0), 4);
    // Every welded vertex must sit exactly on a corner of the square.
    for (int i = 0; i < 4; ++i) {
        ozmsdk_v_t v;
        surface->patch_v(0, i, &v);
        EXPECT_TRUE((v.p.x == 0 || v.p.x == 10) && (v.p.y == 0 || v.p.y == 10) && v.p.z == 0) << i;
    }
}

}  // namespace
