/*
 * Backs the exported camera handle with a library camera that the handle owns: the default
 * constructor creates it, and copy construction and assignment copy it deeply, so two handles
 * never share one. Creation goes through sdk_guarded with a null fallback, so a handle can hold no
 * camera; the helpers camera_of, read, store and fetch then make every accessor a no-op or a zero
 * read. Field access goes through pointers-to-member, so each getter and setter is one line naming
 * its field. Position and axes belong to the camera's frame, and the position is set through
 * set_O, not written as a plain field.
 */
#include "ozmsdk_camera.h"

#include "rt/scene/camera.h"
#include "sdk/sdk_guard.h"

namespace {

// A handle whose camera could not be made holds none; its operations then
// do nothing and read zeros.
ozm_camera_c* camera_of(void* internal) { return static_cast<ozm_camera_c*>(internal); }

// A null source gives null without allocating; a copy that fails also gives null.
ozm_camera_c* copy_of(void* internal) {
    const ozm_camera_c* source = camera_of(internal);
    return source ? sdk_guarded<ozm_camera_c*>(nullptr, [&] { return new ozm_camera_c(*source); }) : nullptr;
}

// Fields of the camera; the eye and the axes are those of its frame.
float read(void* internal, float ozm_camera_c::*field) {
    const ozm_camera_c* c = camera_of(internal);
    return c ? c->*field : 0.0f;
}

void store(void* internal, float ozm_camera_c::*field, float value) {
    if (ozm_camera_c* c = camera_of(internal)) c->*field = value;
}

// A member of ozm_trackable_c is applied to a camera, which the language allows only because the
// camera derives from it; out is left unchanged when there is no camera.
void fetch(void* internal, ozmsdk_vec3_c ozm_trackable_c::*field, ozmsdk_vec3_c& out) {
    if (const ozm_camera_c* c = camera_of(internal)) out = c->*field;
}

}  // namespace

ozmsdk_camera_c::ozmsdk_camera_c() {
    // On failure internal stays null, and the helpers make every later call harmless.
    internal = sdk_guarded<ozm_camera_c*>(nullptr, [] { return new ozm_camera_c; });
}

// The base is default-constructed, then internal is replaced by a copy of the other's camera;
// copying an empty handle gives an empty one.
ozmsdk_camera_c::ozmsdk_camera_c(const ozmsdk_camera_c& other) : ozmsdk_wrapper_c() {
    internal = copy_of(other.internal);
}

ozmsdk_camera_c& ozmsdk_camera_c::operator=(const ozmsdk_camera_c& other) {
    // Without this check the else branch would delete this camera and then copy from the deleted
    // object.
    if (this == &other) return *this;
    ozm_camera_c* target = camera_of(internal);
    const ozm_camera_c* source = camera_of(other.internal);
    // With both cameras present the copy is made in place, so this handle keeps its own object.
    if (target && source) {
        *target = *source;
    } else {
        // Otherwise this camera (possibly null) is dropped and a new copy or null is taken, e.g.
        // assigning an empty handle leaves this one empty too.
        delete target;
        internal = copy_of(other.internal);
    }
    return *this;
}

ozmsdk_camera_c::~ozmsdk_camera_c() { delete camera_of(internal); }

// O is the eye, Z the forward axis, X the strafe axis and Y the lift axis.
void ozmsdk_camera_c::get_pos(ozmsdk_vec3_c& out) { fetch(internal, &ozm_camera_c::O, out); }
void ozmsdk_camera_c::get_wfwd(ozmsdk_vec3_c& out) { fetch(internal, &ozm_camera_c::Z, out); }
void ozmsdk_camera_c::get_strf(ozmsdk_vec3_c& out) { fetch(internal, &ozm_camera_c::X, out); }
void ozmsdk_camera_c::get_lift(ozmsdk_vec3_c& out) { fetch(internal, &ozm_camera_c::Y, out); }

// Each getter reads 0 when the handle holds no camera.
float ozmsdk_camera_c::get_pan() { return read(internal, &ozm_camera_c::pan); }
float ozmsdk_camera_c::get_tilt() { return read(internal, &ozm_camera_c::tilt); }
float ozmsdk_camera_c::get_hfov() { return read(internal, &ozm_camera_c::hfov); }
float ozmsdk_camera_c::get_znear() { return read(internal, &ozm_camera_c::znear); }
float ozmsdk_camera_c::get_zfar() { return read(internal, &ozm_camera_c::zfar); }

void ozmsdk_camera_c::set_pan(float pan) { store(internal, &ozm_camera_c::pan, pan); }
void ozmsdk_camera_c::set_tilt(float tilt) { store(internal, &ozm_camera_c::tilt, tilt); }
void ozmsdk_camera_c::set_hfov(float degrees) { store(internal, &ozm_camera_c::hfov, degrees); }
void ozmsdk_camera_c::set_znear(float znear) { store(internal, &ozm_camera_c::znear, znear); }
void ozmsdk_camera_c::set_zfar(float zfar) { store(internal, &ozm_camera_c::zfar, zfar); }
void ozmsdk_camera_c::set_xshift(float shift) { store(internal, &ozm_camera_c::xshift, shift); }
void ozmsdk_camera_c::set_yshift(float shift) { store(internal, &ozm_camera_c::yshift, shift); }

void ozmsdk_camera_c::set_position(const ozmsdk_vec3_c& p) {
    // Goes through set_O, not a plain field write as the other setters do.
    if (ozm_camera_c* c = camera_of(internal)) c->set_O(p);
}

void ozmsdk_camera_c::update() {
    if (ozm_camera_c* c = camera_of(internal)) c->update();
}

void ozmsdk_camera_c::set_from_dir(const ozmsdk_vec3_c& d) {
    if (ozm_camera_c* c = camera_of(internal)) c->set_from_dir(d);
}

void ozmsdk_camera_c::set_from_dir(const ozmsdk_vec3_c& d, const ozmsdk_vec3_c& r) {
    if (ozm_camera_c* c = camera_of(internal)) c->set_from_dir(d, r);
}

void ozmsdk_camera_c::set_from_spot(const ozmsdk_vec3_c& p, const ozmsdk_vec2_c& pixel, int w, int h) {
    if (ozm_camera_c* c = camera_of(internal)) c->set_from_spot(p, pixel, w, h);
}

// False both for an empty handle and when the camera's own projection fails; out is written only
// by the camera.
bool ozmsdk_camera_c::project(const ozmsdk_vec3_c& p, ozmsdk_vec2_c& out, int w, int h) {
    const ozm_camera_c* c = camera_of(internal);
    return c && c->project(p, out, w, h);
}

// Without a pixel and size, the camera's own hit ray is given; with no camera, ray is left as it
// was.
void ozmsdk_camera_c::get_hit_ray(ozmsdk_ray3_c& ray) {
    if (const ozm_camera_c* c = camera_of(internal)) c->get_hit_ray(ray);
}

void ozmsdk_camera_c::get_hit_ray(ozmsdk_ray3_c& ray, const ozmsdk_vec2_c& pixel, int w, int h) {
    if (const ozm_camera_c* c = camera_of(internal)) c->get_hit_ray(ray, pixel, w, h);
}
