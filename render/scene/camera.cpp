/*
 * Defines the camera's parameter rows and turns them into a right-handed viewing basis. For the
 * photographic camera it also derives film distance, aperture shape and radius, focus, film shift
 * and exposure from the lens and diaphragm. update must run before any rays are made, and
 * resolve_focus before rendering when auto-focus is on. primary_ray maps a film position to a ray
 * from a sampled lens point through the focus plane, and project_point does the reverse for a
 * scene point. Both take the lens point from lens_sample, whose per-worker cache makes them agree
 * within one sample.
 */
#include "render/scene/camera.h"

#include <cmath>

#include "foundation/str.h"
#include "render/engine/pixel_sample.h"
#include "render/engine/ray_hit.h"
#include "render/engine/thread.h"
#include "render/material/dirt_occlusion.h"
#include "render/material/scene_units.h"
#include "render/material/vec3.h"
#include "render/scene/custom_diaphragm.h"
#include "render/scene/custom_lens.h"

namespace {

constexpr double half_film_width_mm = camera_film_width_mm / 2;
// Shortest length that still counts as a direction; also the least depth a point may have in front
// of the lens.
constexpr double min_length = 1e-10;

// Unit length; false, leaving v alone, when it is too short (or not a
// number) to have a direction.
bool unit(double v[3]) {
    const double length = std::sqrt(vec3_dot(v, v));
    // Written as a negated comparison so that a NaN length fails too.
    if (!(length > min_length)) return false;
    for (int i = 0; i < 3; ++i) v[i] /= length;
    return true;
}

// Right of a viewing direction in the horizontal plane (z is up). Looking
// straight up or down has none; the x axis stands in.
void horizontal_right(const double forward[3], double right[3]) {
    // (f1, -f0, 0) is perpendicular to forward in the ground plane: forward (0, 1, 0) gives right
    // (1, 0, 0).
    right[0] = forward[1];
    right[1] = -forward[0];
    right[2] = 0;
    if (!unit(right)) {
        right[0] = 1;
        right[1] = right[2] = 0;
    }
}

// Film shift in whole pixels, as the film position counts it.
void film_shift(double shift_x, double shift_y, double half_width, double half_height, double& sx, double& sy) {
    // Truncation rounds toward zero: a shift of 0.3 over a half width of 50.5 is 15 pixels, and
    // -0.3 gives -15.
    sx = std::trunc(shift_x * half_width);
    sy = std::trunc(shift_y * half_height);
}

// The pixel of a film position; positions far outside (or not numbers)
// give -1 or size, which no int conversion can overflow on.
int32_t film_pixel(double film, int32_t size) {
    // NaN fails this test, so it maps to -1 like any negative position.
    if (!(film >= 0)) return -1;
    if (film >= size) return size;
    return int32_t(std::floor(film));
}

}  // namespace

lvx_camera_c::lvx_camera_c() {
    // Rows for position, viewing direction and right arm, three floats each. update_basis reads
    // them as CAMERA_CAMX + i, CAMERA_WFWDX + i and CAMERA_STRFX + i, so the ids within each trio
    // must be consecutive.
    blocks[CAMERA_BLOCK_POS].create(
        "pos", "Camera properties", this,
        {PBLOCK_TAG_BEGIN,
         CAMERA_ALIAS, "Alias", "Camera name", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, "Camera", PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "Pos",
         CAMERA_CAMX, "camx", "Camera position x", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_STEP, 0.1, PBLOCK_TAG_END,
         CAMERA_CAMY, "camy", "Camera position y", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_STEP, 0.1, PBLOCK_TAG_END,
         CAMERA_CAMZ, "camz", "Camera position z", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_STEP, 0.1, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Dir",
         CAMERA_WFWDX, "wfwdx", "Camera direction x", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_STEP, 0.1, PBLOCK_TAG_END,
         CAMERA_WFWDY, "wfwdy", "Camera direction y", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_STEP, 0.1, PBLOCK_TAG_END,
         CAMERA_WFWDZ, "wfwdz", "Camera direction z", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_STEP, 0.1, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Strf",
         CAMERA_STRFX, "strfx", "Camera right arm x", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_STEP, 0.1, PBLOCK_TAG_END,
         CAMERA_STRFY, "strfy", "Camera right arm y", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_STEP, 0.1, PBLOCK_TAG_END,
         CAMERA_STRFZ, "strfz", "Camera right arm z", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_STEP, 0.1, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_END});
}

// Any id other than panoramic or fisheye reports photographic.
const char* lvx_camera_c::type_name(int32_t type_id) const {
    switch (type_id) {
    case CAMERA_TYPE_PANORAMIC: return "panoramic";
    case CAMERA_TYPE_FISHEYE: return "fisheye";
    default: return "photographic";
    }
}

// Base defaults, which the photographic camera overrides: no clip, no blur, ISO 100, shutter 0.
bool lvx_camera_c::z_clip(float&) const { return false; }
bool lvx_camera_c::motion_blur() const { return false; }
int32_t lvx_camera_c::iso() const { return 100; }
float lvx_camera_c::shutter() const { return 0.0f; }
void lvx_camera_c::resolve_focus(const ray_query_c&) {}

// Position goes from metres to scene units; the direction and arm are unitless. A degenerate
// forward becomes +y, and a degenerate right becomes the horizontal right. up = right x forward,
// then right is rebuilt as forward x up, so all three end orthonormal even when the stored arm is
// not perpendicular. Example: forward (0, 1, 0) and right (1, 0, 0) give up (0, 0, 1), and then
// right (1, 0, 0) again.
void lvx_camera_c::update_basis() {
    const pblock_c& pos = blocks[CAMERA_BLOCK_POS];
    for (int i = 0; i < 3; ++i) {
        position[i] = double(pos.get_float(CAMERA_CAMX + i)) * units_per_metre;
        forward[i] = pos.get_float(CAMERA_WFWDX + i);
        right[i] = pos.get_float(CAMERA_STRFX + i);
    }
    if (!unit(forward)) {
        forward[0] = forward[2] = 0;
        forward[1] = 1;
    }
    if (!unit(right)) horizontal_right(forward, right);
    vec3_cross(right, forward, up);
    if (!unit(up)) {  // a right arm along the viewing direction
        // The horizontal right is always a unit vector perpendicular to the unit forward, so this
        // second cross product has unit length.
        horizontal_right(forward, right);
        vec3_cross(right, forward, up);
        unit(up);
    }
    // Rebuilt from forward and up so that right is exactly perpendicular to both.
    vec3_cross(forward, up, right);
    unit(right);
}

lvx_camera_photographic_c::lvx_camera_photographic_c() {
    blocks[CAMERA_BLOCK_OPTICS].create(
        "optics", "Camera optics", this,
        {PBLOCK_TAG_BEGIN,
         CAMERA_LENS, "Lens", "Camera lens", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_lens, 0, PBLOCK_TAG_END,
         CAMERA_DIAPHRAGM, "Diaphragm", "Camera diaphragm", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_diaphragm, 0, PBLOCK_TAG_END,
         CAMERA_AUTO_FOCUS, "Auto-focus", "Focus on the first surface ahead", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         CAMERA_TARGET_DIST, "Target dist", "Focus distance", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 100.0, PBLOCK_TAG_RANGE, 1.0, 100000.0, PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_END,
         CAMERA_USE_Z_CLIP, "Use Z-Clip", "Clip the view near the camera", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         CAMERA_Z_CLIP, "Z-Clip", "Clipping distance", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_RANGE, 0.0, 100000.0, PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_END,
         CAMERA_SHIFT_FILM_X, "Shift film X", "Horizontal film shift", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -100, 100, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "x %",
             PBLOCK_TAG_END,
         CAMERA_SHIFT_FILM_Y, "Shift film Y", "Vertical film shift", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -100, 100, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "y %",
             PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    blocks[CAMERA_BLOCK_EXPOSURE].create(
        "exposure", "Camera exposure", this,
        {PBLOCK_TAG_BEGIN,
         CAMERA_SHUTTER_SPEED, "Shutter speed", "Shutter speed", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 125.0, PBLOCK_TAG_RANGE, 0.0001, 100000.0, PBLOCK_TAG_UNITS, "1/s", PBLOCK_TAG_END,
         CAMERA_ISO_FILM, "ISO film", "Film sensitivity", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 100, PBLOCK_TAG_RANGE, 1, 1600, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
         CAMERA_MOTION_BLUR, "Motion blur", "Blur towards the next frame's camera", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // Fills the derived fields from the defaults, so a new camera can make rays before any edit.
    update();
}

void lvx_camera_photographic_c::update() {
    const pblock_c& optics = blocks[CAMERA_BLOCK_OPTICS];
    const auto* lens = static_cast<const lvx_lens_c*>(optics.custom_data(CAMERA_LENS));
    const auto* diaphragm = static_cast<const lvx_diaphragm_c*>(optics.custom_data(CAMERA_DIAPHRAGM));
    // Both accessors keep their numbers inside the rows' ranges: never 0.
    const double focal_length = lens ? lens->diameter() : lens_default_diameter;
    const double fnumber = diaphragm ? diaphragm->fnumber() : 8.0;
    // Without a diaphragm the aperture is the hexagon at angle 0.
    aperture = diaphragm ? aperture_shape(*diaphragm) : aperture_shape(IRIS_HEXAGONAL, 0);

    update_basis();
    // The image plane whose half width is 1 under the horizontal field of
    // view 2 atan(18 / f): f / 18.
    const float field_of_view = 2.0f * std::atan(float(half_film_width_mm / focal_length));
    // Taken through the float angle and back, so this equals focal length over half film width
    // only to float precision. With a focal length of twice the half film width, the tangent is
    // 0.5 and film_distance is 2.
    film_distance = 1.0 / std::tan(double(field_of_view) * 0.5);
    // Half the focal length over the f-number, in millimetres and then scene units: 50 mm at f/8
    // gives a radius of 3.125 mm.
    aperture_radius = focal_length * 0.5 / fnumber * units_per_mm;
    // With auto-focus on, the Target dist value below is only a fallback until resolve_focus looks
    // along forward.
    focus_known = !optics.get_int(CAMERA_AUTO_FOCUS);
    focus_distance = double(optics.limited_float(CAMERA_TARGET_DIST)) * units_per_cm;
    // The percentage is divided by 50, so 100 becomes 2; film_shift multiplies by the half frame,
    // so a full shift moves the film by a whole frame width or height.
    shift_x = optics.limited_int(CAMERA_SHIFT_FILM_X) / 50.0;
    shift_y = optics.limited_int(CAMERA_SHIFT_FILM_Y) / 50.0;
    // One over the shutter row, divided by N squared: a shutter of 125 at f/8 gives (1/125) / 64.
    exposure = (1.0 / shutter()) / (fnumber * fnumber);
    // Every band of weight gets the same exposure.
    for (double& band : weight.v) band = exposure;
    update_motion();
}

void lvx_camera_photographic_c::resolve_focus(const ray_query_c& tree) {
    // Runs once; later calls return at once until update clears focus_known again.
    if (focus_known) return;
    find_focus(tree, focus_distance);
    focus_known = true;
}

void lvx_camera_photographic_c::find_focus(const ray_query_c& tree, double& distance) const {
    ray_hit_t hit;
    tree.intersect(hit, position, forward, -1, -1.0, -1.0, nullptr);
    // On a miss, distance keeps the Target dist value it came in with.
    if (hit.hit) distance = hit.distance;
}

void lvx_camera_photographic_c::lens_sample(lvx_thread_c& worker, double lens[2], double p[3], double f[3],
                                            double r[3], double u[3]) const {
    shutter_basis(worker, p, f, r, u);
    // The aperture's trigonometry once per sample: its light vertices are
    // projected through the same lens point.
    lvx_thread_c::lens_point_t& cached = worker.lens_point;
    // The point is reused while the same camera asks within the same sample number, so a primary
    // ray and the projections made for that sample share one lens point. A change of camera or
    // sample draws three new lens dimensions.
    const uint64_t number = worker.sampler.sample_number();
    if (cached.camera != this || cached.sample != number) {
        const double a = worker.sampler.lens_dim1();
        const double b = worker.sampler.lens_dim2();
        const double c = worker.sampler.lens_dim3();
        sample_aperture(aperture, cached.point, a, b, c, aperture_radius);
        cached.camera = this;
        cached.sample = number;
    }
    lens[0] = cached.point[0];
    lens[1] = cached.point[1];
}

void lvx_camera_photographic_c::primary_ray(lvx_thread_c& worker, double origin[3], double direction[3],
                                            const pixel_sample_t& sample) const {
    double lens[2], p[3], f[3], r[3], u[3];
    lens_sample(worker, lens, p, f, r, u);

    const double hw = sample.frame_width * 0.5, hh = sample.frame_height * 0.5;
    double sx, sy;
    film_shift(shift_x, shift_y, hw, hh, sx, sy);
    // Both over the half width: square pixels.
    const double x = (sx + sample.film_x - hw) / hw;
    const double y = (sy + sample.film_y - hh) / hw;
    double d[3];
    // Film y grows downward, hence -y on up; the forward part of d is film_distance.
    for (int i = 0; i < 3; ++i) d[i] = x * r[i] - y * u[i] + film_distance * f[i];
    // reach scales d to the focus plane, so every lens point for this film position aims at one
    // point focus_distance along f, which gives the depth of field. At the frame centre with no
    // shift, d = film_distance f, so for a unit f the target is p + focus_distance f.
    const double reach = focus_distance / vec3_dot(f, d);
    for (int i = 0; i < 3; ++i) {
        // Origins are offset within the lens plane spanned by r and u.
        origin[i] = p[i] + lens[0] * r[i] + lens[1] * u[i];
        direction[i] = p[i] + d[i] * reach - origin[i];
    }
    unit(direction);
}

bool lvx_camera_photographic_c::project_point(lvx_thread_c& worker, const double point[3],
                                              const pixel_sample_t& sample, camera_projection_t& out) const {
    // The inverse of primary_ray: finds the film position whose ray from this sample's lens point
    // passes through point.
    double lens[2], p[3], f[3], r[3], u[3];
    lens_sample(worker, lens, p, f, r, u);
    double v[3];
    for (int i = 0; i < 3; ++i) {
        out.lens_point[i] = p[i] + lens[0] * r[i] + lens[1] * u[i];
        out.forward[i] = f[i];
        v[i] = point[i] - out.lens_point[i];
    }
    const double depth = vec3_dot(f, v);
    // Points behind the lens, or within min_length in front of it, cannot be projected.
    if (depth < min_length) return false;  // behind the lens

    // k carries the lens-to-point offset onto the focus plane. Adding the lens offset gives its
    // position relative to p, the same quantity primary_ray reaches as x * focus_distance /
    // film_distance.
    const double k = focus_distance / depth;
    const double qx = lens[0] + k * vec3_dot(r, v);
    const double qy = lens[1] + k * vec3_dot(u, v);
    const double hw = sample.frame_width * 0.5, hh = sample.frame_height * 0.5;
    double sx, sy;
    film_shift(shift_x, shift_y, hw, hh, sx, sy);
    // The focus plane's half width is focus_distance / film_distance, spread over hw pixels. The
    // film shift is subtracted here where primary_ray adds it, so the two mappings round-trip.
    const double pixels_per_unit = hw / (focus_distance / film_distance);
    out.film_distance = film_distance;
    out.film_x = hw + qx * pixels_per_unit - sx;
    out.film_y = hh - qy * pixels_per_unit - sy;
    // Clamped to -1 or size first, so the bounds test below holds even for far or NaN positions;
    // film_x and film_y are still returned unclamped.
    out.pixel_x = film_pixel(out.film_x, sample.frame_width);
    out.pixel_y = film_pixel(out.film_y, sample.frame_height);
    return out.pixel_x >= 0 && out.pixel_x < sample.frame_width && out.pixel_y >= 0 &&
           out.pixel_y < sample.frame_height;
}

void lvx_camera_photographic_c::label(str_c& out) const {
    const pblock_c& optics = blocks[CAMERA_BLOCK_OPTICS];
    const auto* lens = static_cast<const lvx_lens_c*>(optics.custom_data(CAMERA_LENS));
    const auto* diaphragm = static_cast<const lvx_diaphragm_c*>(optics.custom_data(CAMERA_DIAPHRAGM));
    const float focal_length = lens ? lens->diameter() : lens_default_diameter;
    const float fnumber = diaphragm ? diaphragm->fnumber() : 8.0f;
    const float speed = shutter();

    str_c stop, time;
    // Example: a 50 mm lens at f/8 with shutter 125 and ISO 100 gives "50mm f/8 1/125s ISO 100".
    // f/5.6 prints with one decimal, and a shutter of 0.5 prints "2.0s".
    if (fnumber == std::floor(fnumber)) stop.printf("f/%d", int32_t(fnumber));
    else stop.printf("f/%.1f", double(fnumber));
    if (speed > 1.0f) time.printf("1/%ds", int32_t(std::floor(speed)));
    else time.printf("%.1fs", 1.0 / double(speed));
    out.printf("%dmm %s %s ISO %d", int32_t(std::floor(focal_length)), stop.c_str(), time.c_str(), iso());
}

bool lvx_camera_photographic_c::z_clip(float& distance) const {
    const pblock_c& optics = blocks[CAMERA_BLOCK_OPTICS];
    // The distance is written whether or not clipping is on; only the return value says whether it
    // applies.
    distance = optics.limited_float(CAMERA_Z_CLIP);
    return optics.get_int(CAMERA_USE_Z_CLIP) != 0;
}

bool lvx_camera_photographic_c::motion_blur() const {
    return blocks[CAMERA_BLOCK_EXPOSURE].get_int(CAMERA_MOTION_BLUR) != 0;
}

int32_t lvx_camera_photographic_c::iso() const { return blocks[CAMERA_BLOCK_EXPOSURE].limited_int(CAMERA_ISO_FILM); }

float lvx_camera_photographic_c::shutter() const {
    return blocks[CAMERA_BLOCK_EXPOSURE].limited_float(CAMERA_SHUTTER_SPEED);
}
