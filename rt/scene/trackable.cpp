/*
 * Keeps a frame's axes and its four matrices in agreement. Every setter stores its input and then
 * calls update, which derives Z by the axis convention, scales the axes and rewrites all four
 * matrices from them. The drag setters only work out the new origin or axes and hand them to set_O
 * or set_XY.
 */
#include "rt/scene/trackable.h"

ozm_trackable_c::ozm_trackable_c(int32_t flag) : axis_flag(flag), O(0), X(1, 0, 0), Y(0, 1, 0) { update(); }

void ozm_trackable_c::update() {
    // Z comes from the unscaled X and Y; scaling it afterwards keeps its direction. Example: X (2,
    // 0, 0) and Y (0, 0, -2) give X x Y = (0, 4, 0), then (0, 1, 0).
    Z = axis_flag == 0 ? X ^ Y : Y ^ X;
    X *= 1 / X.length();
    Y *= 1 / Y.length();
    Z *= 1 / Z.length();

    ilcs0.set(X.x, Y.x, Z.x, 0,  //
              X.y, Y.y, Z.y, 0,  //
              X.z, Y.z, Z.z, 0,  //
              0, 0, 0, 1);
    ilcs = ilcs0;
    ilcs.m(0, 3) = O.x;
    ilcs.m(1, 3) = O.y;
    ilcs.m(2, 3) = O.z;
    lcs0.set(X.x, X.y, X.z, 0,  //
             Y.x, Y.y, Y.z, 0,  //
             Z.x, Z.y, Z.z, 0,  //
             0, 0, 0, 1);
    ozmsdk_mat4_c to_origin;
    to_origin.translate(-O);
    // The translation to the origin applies first, then the axes project. With identity axes and O
    // (1, 2, 3) the last column becomes (-1, -2, -3, 1).
    lcs = lcs0 * to_origin;
}

void ozm_trackable_c::set_O(const ozmsdk_vec3_c& o) {
    O = o;
    update();
}

void ozm_trackable_c::set_XY(const ozmsdk_vec3_c& x, const ozmsdk_vec3_c& y) {
    X = x;
    Y = y;
    update();
}

void ozm_trackable_c::set_O_offset(const ozmsdk_vec3_c& start, const ozmsdk_vec3_c& offset) { set_O(start + offset); }

void ozm_trackable_c::set_XY_rotated(const ozmsdk_vec3_c& x0, const ozmsdk_vec3_c& y0, const ozmsdk_vec3_c& angles) {
    // The rotate_ builders turn by minus their angle under the right-hand
    // rule, as the drag wants; the z turn applies first, the x turn last.
    ozmsdk_mat4_c rx, ry, rz;
    // The division by 10 gives 0.1 radian per unit of angle.
    rx.rotate_x(angles.x / 10);
    ry.rotate_y(angles.y / 10);
    rz.rotate_z(angles.z / 10);
    const ozmsdk_mat4_c r = rx * ry * rz;
    set_XY(r * x0, r * y0);
}
