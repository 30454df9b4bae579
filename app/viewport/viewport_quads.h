#pragma once
// The two textured squares the viewport draws in the scene, each as six
// vertices of a triangle list with 5 floats apiece (position, texture
// coordinate), 30 floats in all.

#include <cstdint>

#include "rt/math/vec.h"

inline constexpr int32_t viewport_quad_floats = 30;

// The heading of a viewing direction as a camera aimed along it takes it:
// 0 along +X, counter-clockwise seen from above, in (-pi/2, 3 pi/2].
float viewport_heading(const ozmsdk_vec3_c& forward);
// The angle the compass rose is turned by: -(pi + heading).
float viewport_compass_rotation(const ozmsdk_vec3_c& forward);

// The compass: a square of half-size 1.2 in the plane z = -2.2, centred at
// (4.4, 0) and turned by the compass rotation, seen by a fixed eye looking
// along +X, so that it lies like a disc on the ground at the bottom of the
// view and turns as the camera turns.
void viewport_compass_quad(const ozmsdk_vec3_c& forward, float* out);

// The focus plane: a square facing the camera at the target distance t
// from p, 2 t wide and high, its texture repeated 10 times each way.
// fwd, strf and lift are the camera's viewing, right and up axes.
void viewport_focus_quad(const ozmsdk_vec3_c& p, const ozmsdk_vec3_c& fwd, const ozmsdk_vec3_c& strf,
                         const ozmsdk_vec3_c& lift, float t, float* out);
