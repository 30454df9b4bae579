#pragma once
// The viewport's mesh batches: the corners of a mesh's faces written into
// the scratch buffers as triangle lists of 32-byte vertices (position,
// texture coordinate, shading normal) and drawn whenever 16,384 triangles
// are full, so that every batch fits 16-bit indices.

#include <cstdint>
#include <functional>

#include "render/scene/mesh.h"

inline constexpr int32_t viewport_floats_per_corner = 8;
inline constexpr int32_t viewport_batch_triangles = 16384;
inline constexpr int32_t viewport_batch_indices = 3 * viewport_batch_triangles;                   // 49,152
inline constexpr int32_t viewport_batch_floats = viewport_floats_per_corner * viewport_batch_indices;  // 393,216

// The arrays the viewport draws and picks a mesh by: its own vertices and
// faces. The displacement shell that a render's preparation builds and
// frees on the render thread is left alone.
mesh_geometry_t viewport_mesh_geometry(const lvx_mesh_c& mesh);

// Writes the mesh's triangles into vertices (viewport_batch_floats) and
// indices (viewport_batch_indices) and calls draw with the float count of
// each batch: one call per full batch and one for the rest, none for a
// mesh without faces. Returns the number of calls.
int32_t viewport_batch_mesh(const lvx_mesh_c& mesh, float* vertices, uint16_t* indices,
                            const std::function<void(int32_t floats)>& draw);
