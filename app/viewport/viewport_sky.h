#pragma once
// The sky dome the viewport draws around the eye: a 41 x 41 grid of
// vertices on a sphere of 40.96 units (one metre), coloured with the
// physical sky's radiance, and one triangle strip over its rows.

#include <cstdint>

class lvx_sky_c;

inline constexpr int32_t viewport_sky_side = 41;  // vertices per row and column
inline constexpr int32_t viewport_sky_vertices = viewport_sky_side * viewport_sky_side;
inline constexpr int32_t viewport_sky_floats_per_vertex = 6;  // position, colour
inline constexpr int32_t viewport_sky_strip_indices = 3200;
// The float count the strip is drawn with: 3,198 strip triangles.
inline constexpr int32_t viewport_sky_draw_floats = 57600;
inline constexpr float viewport_sky_radius = 40.96f;

// Vertex (j, k) at vertices[(41 j + k) x 6]: polar angle j x 4.5 degrees
// from +Z, azimuth k x 9 degrees from +X towards +Y; its colour the sky's
// radiance in that direction as a display colour (divided by 450, then the
// display gamma).
void viewport_sky_dome(const lvx_sky_c& sky, float* vertices);

// The strip: for rows j = 0..39 and columns k = 0..39 the pairs
// 41 j + k, 41 (j + 1) + k. The rows follow one another without degenerate
// joins; the column at 360 degrees is built but not indexed, its quads
// covered only by the triangles that join the rows. Returns the count.
int32_t viewport_sky_strip(uint16_t* indices);
