#pragma once
// Ear-clipping triangulation of polygons given as index lists into an array
// of 2D points: point i is the two floats (x, y) at points + i * stride
// bytes. Triangles come out as triples of those indices.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rt/world/mesh_vertex.h"

// One simple polygon of count indices, counter-clockwise unless clockwise
// is set; appends count - 2 triangles (none for fewer than 3 indices). In
// best-ear mode each clip takes the empty convex ear whose largest angle
// is smallest (the first met on a tie), else the first empty convex ear.
// Where no ear is found the current node is clipped anyway: true when
// that happened at least once.
bool triangulate_polygon(int32_t count, const float* points, const int32_t* indices, size_t stride,
                         bool clockwise, bool best_ear, std::vector<mdl_tri_t>& triangles);

// An outer loop followed by holes, each hole after a -1 (hole_count of
// them, within count entries). Every hole hangs on the outer loop's first
// vertex by a two-way bridge to the hole's first vertex, and the one
// polygon so made (count + hole_count indices) is triangulated as above.
bool triangulate_with_holes(int32_t count, int32_t hole_count, const float* points, const int32_t* indices,
                            size_t stride, bool clockwise, bool best_ear, std::vector<mdl_tri_t>& triangles);
