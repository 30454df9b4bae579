#pragma once
// The viewport's pick: the object of a render-scene frame that a ray meets
// first. Platform-neutral.

#include <cstdint>

class lvx_frame_c;
class lvx_object_c;

// The object's "Viewport" row within its list (0 Hide, 1 Wireframe, 2 Solid
// mesh): a stored value outside it, from a file, counts as its nearest
// entry. Drawing and picking both read the mode here.
int32_t viewport_mode(const lvx_object_c& object);

// Index of the frame's object whose triangles the ray (origin, direction;
// any length) meets nearest in front of its origin, or -1. Objects set to
// Hide in the viewport are skipped; meshes are tested with the geometry
// the viewport draws them with (viewport_mesh_geometry); of two objects
// hit at the same distance the earlier wins.
int32_t viewport_pick(const lvx_frame_c& frame, const double* origin, const double* direction);
