/*
 * Wraps a runtime entity, held as an untyped pointer in internal, in SDK handle classes. The base
 * handle copies out the entity's origin, axes, matrices and box, moves it, reads its name,
 * compiles it and answers per-kind questions. The camera handle adds fields of view and optics
 * writes, and the light handle adds only its constructor. Every method casts internal afresh to
 * the runtime type it needs, so handles own nothing and copies act on the same entity.
 */
#include "ozmsdk_entity.h"

#include <cmath>

#include "ozmsdk_img.h"
#include "render/scene/lens.h"
#include "rt/world/entity.h"
#include "rt/world/entity_camera.h"
#include "rt/world/entity_icon.h"
#include "rt/world/entity_kind.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_logger.h"
#include "sdk/sdk_text.h"
#include "sdk/sdk_unwrap.h"

namespace {

// entity_of and entity_camera_of only cast the stored pointer: they check neither null nor kind,
// so the camera helpers rely on the handle having been made for a camera.
ozm_entity_c* entity_of(void* internal) { return static_cast<ozm_entity_c*>(internal); }
ozm_entity_camera_c* entity_camera_of(void* internal) { return static_cast<ozm_entity_camera_c*>(entity_of(internal)); }

// The focal length of the camera's "Lens" value, millimetres; 0 without one.
float focal_length(void* internal) {
    const ozm_entity_camera_c* e = entity_camera_of(internal);
    // The lens is the custom data of the optics block's CAMERA_ENTITY_LENS value, and its
    // diameter() result is what field_of_view divides by.
    const auto* lens =
        e ? static_cast<const lvx_lens_c*>(e->blocks[CAMERA_ENTITY_OPTICS].custom_data(CAMERA_ENTITY_LENS)) : nullptr;
    return lens ? lens->diameter() : 0.0f;
}

// 2 atan(half / f): the angle across a film extent of twice half.
float field_of_view(void* internal, float half) { return 2 * std::atan(half / focal_length(internal)); }

// Writes number, then refreshes the control of that same value; a null entity makes it a no-op.
// Bool setters pass 1.0 or 0.0, and the tests read auto focus back as the integer 1.
void write_optics(void* internal, int32_t value, float number) {
    ozm_entity_camera_c* e = entity_camera_of(internal);
    if (!e) return;
    pblock_c& optics = e->blocks[CAMERA_ENTITY_OPTICS];
    optics.set_float(value, number);
    optics.refresh_control(value);
}

}  // namespace

// The handle stores the pointer without taking ownership; destroying the handle or a copy of it
// leaves the entity in the scene.
ozmsdk_entity_c::ozmsdk_entity_c(void* entity) { internal = entity; }

// The getters copy the entity's stored origin, axes and matrices as they are, without compiling;
// internal must not be null.
void ozmsdk_entity_c::get_O(ozmsdk_vec3_c* out) { *out = entity_of(internal)->O; }
void ozmsdk_entity_c::get_X(ozmsdk_vec3_c* out) { *out = entity_of(internal)->X; }
void ozmsdk_entity_c::get_Y(ozmsdk_vec3_c* out) { *out = entity_of(internal)->Y; }
void ozmsdk_entity_c::get_Z(ozmsdk_vec3_c* out) { *out = entity_of(internal)->Z; }
void ozmsdk_entity_c::get_lcs(ozmsdk_mat4_c* out) { *out = entity_of(internal)->lcs; }
void ozmsdk_entity_c::get_lcs0(ozmsdk_mat4_c* out) { *out = entity_of(internal)->lcs0; }
void ozmsdk_entity_c::get_ilcs(ozmsdk_mat4_c* out) { *out = entity_of(internal)->ilcs; }
void ozmsdk_entity_c::get_ilcs0(ozmsdk_mat4_c* out) { *out = entity_of(internal)->ilcs0; }
// The tests show set_O taking effect at once: a later get_O, and get_ilcs applied to the origin,
// read the new position.
void ozmsdk_entity_c::set_O(ozmsdk_vec3_c* origin) { entity_of(internal)->set_O(*origin); }
void ozmsdk_entity_c::set_XY(ozmsdk_vec3_c* x, ozmsdk_vec3_c* y) { entity_of(internal)->set_XY(*x, *y); }
void ozmsdk_entity_c::get_obb(ozmsdk_box3_c* out) { entity_of(internal)->get_bbox(*out); }

// Copies the ENTITY_NAME value of block 0 into out as text, writing at most size bytes, and
// returns what sdk_copy_value_text reports.
bool ozmsdk_entity_c::get_name(char* out, int size) {
    return sdk_copy_value_text(entity_of(internal)->blocks[0], ENTITY_NAME, out, size);
}

// The logger wraps trace, which may be null, and is built inside the guard so that a throw from
// building it or from compile is also caught; the caller gets no result either way.
void ozmsdk_entity_c::compile(ozmsdk_trace_c* trace) {
    sdk_guarded([&] {
        sdk_logger_t logger(trace);
        entity_of(internal)->compile(logger.get());
    });
}

// The ve_ statics need no entity: each passes kind straight to the global function of the same
// name.
const char* ozmsdk_entity_c::ve_name(int kind) { return ::ve_name(kind); }
const char* ozmsdk_entity_c::ve_short_name(int kind) { return ::ve_short_name(kind); }

// A null or unwrappable image returns false before any icon is drawn; otherwise the result is
// ::ve_icon's, or false if it throws. For a light the tests get a 32 by 32 RGB8 picture.
bool ozmsdk_entity_c::ve_icon(int kind, ozmsdk_img_c* image, bool locked) {
    img_c* picture = sdk_unwrap<img_c>(image);
    return picture && sdk_guarded(false, [&] { return ::ve_icon(kind, *picture, locked); });
}

bool ozmsdk_entity_c::ve_resource(int kind) { return ::ve_resource(kind); }
bool ozmsdk_entity_c::ve_draggable(int kind) { return ::ve_draggable(kind); }
int ozmsdk_entity_c::ve_protection(int kind) { return ::ve_protection(kind); }

ozmsdk_entity_camera_c::ozmsdk_entity_camera_c(void* entity) : ozmsdk_entity_c(entity) {}

float ozmsdk_entity_camera_c::get_hfov() { return field_of_view(internal, 18.0f); }
float ozmsdk_entity_camera_c::get_vfov() { return field_of_view(internal, 13.5f); }
float ozmsdk_entity_camera_c::get_dfov() { return field_of_view(internal, 22.5f); }
// get_strf, get_lift and get_wfwd read the camera frame's X, Y and Z as they stand; the tests read
// them after compile.
void ozmsdk_entity_camera_c::get_strf(ozmsdk_vec3_c* out) { *out = entity_camera_of(internal)->camera.X; }
void ozmsdk_entity_camera_c::get_lift(ozmsdk_vec3_c* out) { *out = entity_camera_of(internal)->camera.Y; }
void ozmsdk_entity_camera_c::get_wfwd(ozmsdk_vec3_c* out) { *out = entity_camera_of(internal)->camera.Z; }
void ozmsdk_entity_camera_c::set_autofocus(bool on) { write_optics(internal, CAMERA_ENTITY_AUTO_FOCUS, on); }
void ozmsdk_entity_camera_c::set_targetdist(float cm) { write_optics(internal, CAMERA_ENTITY_TARGET_DIST, cm); }
void ozmsdk_entity_camera_c::set_use_zclip(bool on) { write_optics(internal, CAMERA_ENTITY_USE_Z_CLIP, on); }
void ozmsdk_entity_camera_c::set_zclip(float cm) { write_optics(internal, CAMERA_ENTITY_Z_CLIP, cm); }

void ozmsdk_entity_camera_c::set_from_dir(ozmsdk_vec3_c* dir) {
    // The entity looks along its X axis with Y to the side: the forward and
    // right axes of a camera aimed that way.
    ozm_camera_c aimed;
    aimed.set_from_dir(*dir);
    // With the tests' aim of (0, 1, 0), after compile get_X and get_wfwd both read (0, 1, 0) and
    // get_lift reads (0, 0, 1).
    entity_camera_of(internal)->set_XY(aimed.Z, aimed.X);
}

ozmsdk_entity_light_c::ozmsdk_entity_light_c(void* entity) : ozmsdk_entity_c(entity) {}
