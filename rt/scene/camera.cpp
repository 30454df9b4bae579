/*
 * Turns pan and tilt into axes and maps between world points and pixels through a pinhole model.
 * update writes X and Y, then the trackable's update takes over; pixel_of takes p's products with
 * the three rows of lcs as horizontal offset, vertical offset and depth, and get_hit_ray goes back
 * through ilcs0. All setters but the axes form of set_from_dir end in update.
 */
#include "rt/scene/camera.h"

#include <cmath>

namespace {

constexpr float pi = 3.14159265358979323846f;
constexpr float radians_per_degree = pi / 180;

}  // namespace

ozm_camera_c::ozm_camera_c() : ozm_trackable_c(1) { update(); }

void ozm_camera_c::update() {
    const float cp = std::cos(pan), sp = std::sin(pan), ct = std::cos(tilt), st = std::sin(tilt);
    // pan 0 and tilt 0 give X = (0,-1,0) and Y = (0,0,1), a view along world +X; the trackable's
    // update must follow these writes.
    X = {sp, -cp, 0};
    Y = {-cp * st, -sp * st, ct};
    ozm_trackable_c::update();
}

bool ozm_camera_c::pixel_of(const ozmsdk_vec3_c& p, int w, int h, ozmsdk_vec2_c& pixel) const {
    const float depth = lcs.row[2] * p;
    // Returns before writing pixel, so the caller's value survives; a depth of exactly 1e-6
    // passes.
    if (depth < 1e-6f) return false;
    // k is pixels per world unit across the view at this depth: for w 640, depth 10 and hfov 70 it
    // is 320 / (10 tan 35°).
    const float k = (w * 0.5f) / (depth * std::tan(hfov * 0.5f * radians_per_degree));
    pixel = {w * 0.5f + k * (lcs.row[0] * p), h * 0.5f - k * (lcs.row[1] * p)};
    return true;
}

bool ozm_camera_c::project(const ozmsdk_vec3_c& p, ozmsdk_vec2_c& pixel, int w, int h) const {
    if (!pixel_of(p, w, h, pixel)) return false;
    // Half-open: a pixel at exactly x = w or y = h is outside.
    return pixel.x >= 0 && pixel.y >= 0 && pixel.x < w && pixel.y < h;
}

void ozm_camera_c::get_hit_ray(ozmsdk_vec3_c& direction, const ozmsdk_vec2_c& pixel, int w, int h) const {
    const float half_w = w * 0.5f, half_h = h * 0.5f;
    const float e = (pixel.x - half_w) / half_w;
    const float f = -((pixel.y - half_h) / half_h) * h / w;
    const float g = 1 / std::tan(hfov * 0.5f * radians_per_degree);
    direction = (ilcs0 * ozmsdk_vec3_c(e, f, g)).unit();
}

void ozm_camera_c::get_hit_ray(ozmsdk_ray3_c& ray, const ozmsdk_vec2_c& pixel, int w, int h) const {
    ray.origin = O;
    get_hit_ray(ray.direction, pixel, w, h);
}

void ozm_camera_c::get_hit_ray(ozmsdk_ray3_c& ray) const {
    ray.origin = O;
    ray.direction = Z;
}

void ozm_camera_c::set_from_dir(const ozmsdk_vec3_c& d) {
    if (d.x == 0) {
        pan = d.y >= 0 ? pi / 2 : 3 * pi / 2;
    } else if (d.y == 0) {
        pan = d.x >= 0 ? 0 : pi;
    } else {
        // Uses the arctangent of the smaller ratio and complements it when |y| dominates, giving
        // b, the angle from the x axis.
        const float b = std::fabs(d.x) > std::fabs(d.y) ? std::atan(std::fabs(d.y / d.x))
                                                        : pi / 2 - std::atan(std::fabs(d.x / d.y));
        if (d.x < 0 && d.y < 0)
            pan = pi + b;
        else if (d.x > 0 && d.y < 0)
            pan = -b;
        else if (d.x < 0)
            pan = pi - b;
        else
            pan = b;
    }
    tilt = std::asin(d.z);
    update();
}

void ozm_camera_c::set_from_dir(const ozmsdk_vec3_c& d, const ozmsdk_vec3_c& r) {
    set_XY(r, (r ^ d).unit());
}

void ozm_camera_c::set_from_spot(const ozmsdk_vec3_c& p, const ozmsdk_vec2_c& pixel, int w, int h) {
    float best_error = 1e6f;  // a squared pixel distance
    float best_pan = 0, best_tilt = 0;
    for (float candidate_pan = 0; candidate_pan < 6.2831855f; candidate_pan += 0.005f) {
        for (float candidate_tilt = -1.5707964f; candidate_tilt < 1.5707964f; candidate_tilt += 0.02f) {
            pan = candidate_pan;
            tilt = candidate_tilt;
            update();
            ozmsdk_vec2_c q;
            if (!pixel_of(p, w, h, q)) continue;
            const float error = (q.x - pixel.x) * (q.x - pixel.x) + (q.y - pixel.y) * (q.y - pixel.y);
            if (error < best_error) {
                best_error = error;
                best_pan = candidate_pan;
                best_tilt = candidate_tilt;
            }
        }
    }
    // The loop left the last candidate's angles in place, so the best pair is restored.
    pan = best_pan;
    tilt = best_tilt;
    update();
}
