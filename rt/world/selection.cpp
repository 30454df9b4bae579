/*
 * Keeps the list of selected trackables with their start poses (O0, X0, Y0), finds which tracker
 * handle a ray hits, and turns a drag between two rays into a move or a rotation applied to every
 * item. A grab calls tracker_set_hit, each update calls tracker_set_end with commit false, and the
 * final call with commit true stores the new pose as the next start pose. tracker_clr_hit drops
 * the grab. Handle sizes grow with each item's depth along the camera's Z axis.
 */
#include "rt/world/selection.h"

#include "foundation/intersect.h"

namespace {

bool is_axis(int32_t bits) { return bits == TRACKER_BITS_X || bits == TRACKER_BITS_Y || bits == TRACKER_BITS_Z; }
bool is_plane(int32_t bits) { return bits == TRACKER_BITS_XY || bits == TRACKER_BITS_XZ || bits == TRACKER_BITS_YZ; }
// Any bits other than X or Y map to 2; callers pass only axis bits.
int axis_of(int32_t bits) { return bits == TRACKER_BITS_X ? 0 : bits == TRACKER_BITS_Y ? 1 : 2; }

// The best handle of one item: the nearest hit at a distance >= 0, the
// earlier handle on ties.
struct handle_pick_t {
    const ozmsdk_vec3_c& o;
    const ozmsdk_vec3_c& d;
    bool hit = false;
    int32_t bits = 0;
    float dist = 0;

    void keep(bool found, float t, int32_t handle_bits) {
        // Hits behind the ray origin are rejected, and the strict comparison keeps the earlier
        // handle on ties.
        if (!found || t < 0 || (hit && t >= dist)) return;
        hit = true;
        bits = handle_bits;
        dist = t;
    }
    void cylinder(const ozmsdk_vec3_c& p, const ozmsdk_vec3_c& axis, float radius, int32_t handle_bits) {
        float t = 0;
        const bool found = ray_cylinder_hit(o.buf(), d.buf(), p.buf(), axis.buf(), radius, t);
        keep(found, t, handle_bits);
    }
    void ball(const ozmsdk_vec3_c& centre, float radius, int32_t handle_bits) {
        float t = 0;
        const bool found = ray_sphere_hit(o.buf(), d.buf(), centre.buf(), radius, t);
        keep(found, t, handle_bits);
    }
    void triangle(const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b, const ozmsdk_vec3_c& c, int32_t handle_bits) {
        float t = 0, u, v;
        const bool found = ray_triangle_hit(o.buf(), d.buf(), a.buf(), b.buf(), c.buf(), t, u, v);
        keep(found, t, handle_bits);
    }
};

}  // namespace

// Axes start as the world unit axes, and picked is cleared so nothing is grabbed.
ozm_sel_c::ozm_sel_c() : axes{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} { picked.clear(); }

void ozm_sel_c::add(ozm_trackable_c* trackable, int32_t bare, int32_t kind, int32_t index) {
    // A trackable already in the list is ignored, so it keeps its first start pose.
    for (const ozm_sel_t& item : items)
        if (item.trackable == trackable) return;
    trackable->selected = true;
    items.add({bare, kind, index, trackable, trackable->O, trackable->X, trackable->Y});
}

void ozm_sel_c::sel_cur(int32_t& kind, int32_t& index) const {
    kind = index = -1;
    // Gives -1 for both unless there is exactly one item and it isn't bare.
    if (items.cnt() != 1 || items[0].bare) return;
    kind = items[0].kind;
    index = items[0].index;
}

void ozm_sel_c::sel_center(ozmsdk_vec3_c& center) const {
    center.zero();
    // An empty selection leaves the zero vector and avoids dividing by zero.
    if (items.cnt() == 0) return;
    for (const ozm_sel_t& item : items) center += item.O0;
    center /= float(items.cnt());
}

float ozm_sel_c::tracker_size(const ozm_sel_t& item, const ozm_camera_c& camera) {
    // The depth is the offset dotted with camera.Z; for example, with a factor of 0.1 an item 10
    // units ahead gets s = 1.
    return ((item.O0 - camera.O) * camera.Z) * tracker_size_factor;
}

void ozm_sel_c::hit_test_tracker(ozmsdk_sel_hit_t& hit, const ozmsdk_vec3_c& o, const ozmsdk_vec3_c& d,
                                 const ozm_camera_c& camera) const {
    static constexpr int32_t axis_bits[3] = {TRACKER_BITS_X, TRACKER_BITS_Y, TRACKER_BITS_Z};
    hit.clear();
    for (int32_t i = 0; i < items.cnt(); ++i) {
        const ozmsdk_vec3_c& p = items[i].O0;
        const float s = tracker_size(items[i], camera);
        const ozmsdk_vec3_c &x = axes[0], &y = axes[1], &z = axes[2];
        // Each item picks its own nearest handle; the item with the nearest pick wins, and an
        // earlier item wins on ties.
        handle_pick_t pick{o, d};
        // The axis shafts can be hit in every mode.
        for (int a = 0; a < 3; ++a) pick.cylinder(p, axes[a], 0.02f * s, axis_bits[a]);
        if (mode == OZMSDK_TRACKER_ROTATE || mode == OZMSDK_TRACKER_SCALE) {
            // Rotate and scale get a ball at each axis end, at 0.9 s.
            for (int a = 0; a < 3; ++a) pick.ball(p + axes[a] * (0.9f * s), 0.1f * s, axis_bits[a]);
        }
        if (mode == OZMSDK_TRACKER_SCALE) {
            // Scale mode adds a centre triangle at 0.45 s for uniform scaling, and for each pair
            // of axes two triangles that span the strip between 0.45 s and 0.65 s.
            const ozmsdk_vec3_c a = p + x * (0.45f * s), b = p + y * (0.45f * s), c = p + z * (0.45f * s);
            const ozmsdk_vec3_c a1 = p + x * (0.65f * s), b1 = p + y * (0.65f * s), c1 = p + z * (0.65f * s);
            pick.triangle(a, b, c, TRACKER_BITS_ALL);
            pick.triangle(a, b, a1, TRACKER_BITS_XY);
            pick.triangle(b, a1, b1, TRACKER_BITS_XY);
            pick.triangle(b, c, b1, TRACKER_BITS_YZ);
            pick.triangle(c, b1, c1, TRACKER_BITS_YZ);
            pick.triangle(c, a, c1, TRACKER_BITS_XZ);
            pick.triangle(a, c1, a1, TRACKER_BITS_XZ);
        } else if (mode != OZMSDK_TRACKER_ROTATE) {
            // Move mode adds plane balls on the diagonals at s / 3; for example, s = 3 puts the XY
            // ball at p + (1, 1, 0).
            pick.ball(p + (x + y) * (s / 3), 0.1f * s, TRACKER_BITS_XY);
            pick.ball(p + (x + z) * (s / 3), 0.1f * s, TRACKER_BITS_XZ);
            pick.ball(p + (y + z) * (s / 3), 0.1f * s, TRACKER_BITS_YZ);
            for (int a = 0; a < 3; ++a) pick.ball(p + axes[a] * (0.9f * s), 0.1f * s, axis_bits[a]);
        }
        if (pick.hit && (!hit.hit || hit.dist > pick.dist)) {
            hit.hit = true;
            hit.bits = pick.bits;
            hit.dist = pick.dist;
            hit.item = i;
        }
    }
}

void ozm_sel_c::clear_step() {
    move.zero();
    angles.zero();
    // Resets to the identity step: no move, no rotation, unit scale.
    scale = ozmsdk_vec3_c(1);
}

void ozm_sel_c::tracker_set_hit(const ozmsdk_sel_hit_t& hit, const ozmsdk_vec3_c& o, const ozmsdk_vec3_c& d) {
    picked = hit;
    // Both rays start at the grab ray, so the first update measures from there.
    ray0_o = ray1_o = o;
    ray0_d = ray1_d = d;
    clear_step();
}

void ozm_sel_c::tracker_clr_hit() {
    picked.clear();
    clear_step();
}

void ozm_sel_c::tracker_set_end(bool commit, const ozmsdk_vec3_c& o, const ozmsdk_vec3_c& d) {
    ray1_o = o;
    ray1_d = d;
    clear_step();
    // This guard also covers an empty list after reset, so no entity is written.
    if (picked.item < 0 || picked.item >= items.cnt()) return;  // nothing selected to drag

    const int32_t b = picked.bits;
    if (is_axis(b) || is_plane(b)) {
        const ozmsdk_vec3_c& p = items[picked.item].O0;
        // An axis drags in the plane through the axis that faces the viewer,
        // a plane handle in its own plane.
        ozmsdk_vec3_c n;
        if (is_axis(b)) {
            const ozmsdk_vec3_c& a = axes[axis_of(b)];
            // (d × a) × a is perpendicular to the axis and lies in the plane of d and a, so the
            // drag plane contains the axis and faces the ray.
            n = ((d ^ a) ^ a).unit();
        } else {
            // XY uses the Z axis as its normal, XZ uses Y, and YZ uses X.
            n = axes[b == TRACKER_BITS_XY ? 2 : b == TRACKER_BITS_XZ ? 1 : 0];
        }
        // The plane n · x = n · p passes through the item's start origin.
        const float plane[4] = {n.x, n.y, n.z, n * p};
        float t0, t1;
        // The grab ray is always measured against the current ray, so the step is the total since
        // the grab, and no move happens unless both rays meet the plane.
        if (ray_plane_hit(ray0_o.buf(), ray0_d.buf(), plane, t0) && ray_plane_hit(o.buf(), d.buf(), plane, t1)) {
            const ozmsdk_vec3_c p0 = ray0_o + ray0_d * t0, p1 = o + d * t1;
            if (mode == OZMSDK_TRACKER_ROTATE) {
                // For example, grabbing the X axis at p0 = (0, 0, 0) and dragging to p1 = (2, 1,
                // 0) gives angles.x = -2.
                if (is_axis(b)) angles[axis_of(b)] = (p0 - p1) * axes[axis_of(b)];
            } else if (mode != OZMSDK_TRACKER_SCALE) {
                if (is_axis(b)) {
                    const ozmsdk_vec3_c& a = axes[axis_of(b)];
                    // With the same drag, a move keeps only the part along the axis, (2, 0, 0).
                    move = a * ((p1 - p0) * a);
                } else {
                    move = p1 - p0;
                }
            }
        }
    }
    // Each item is set from its start pose, so repeated updates replace the step instead of piling
    // up; commit makes the current pose the new start.
    for (ozm_sel_t& item : items) {
        item.trackable->set_O_offset(item.O0, move);
        item.trackable->set_XY_rotated(item.X0, item.Y0, angles);
        if (commit) {
            item.O0 = item.trackable->O;
            item.X0 = item.trackable->X;
            item.Y0 = item.trackable->Y;
        }
    }
    // The step is cleared again after it has been applied.
    clear_step();
}
