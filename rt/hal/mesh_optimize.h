#pragma once
// Reordering of indexed triangle lists for the post-transform vertex cache
// of graphics hardware, without any device library. Remaps list, for each
// new position, the old face or vertex.

#include <cstdint>

// Face order by Forsyth's linear-speed method: vertices are scored by their
// place in a simulated LRU cache of 32 entries and by how few triangles
// still use them; the best-scored triangle among the cached vertices is
// drawn next. False, with nothing written, when an index is out of range or
// a count is negative.
bool mesh_optimize_faces(const uint32_t* indices, int32_t face_count, int32_t vertex_count, uint32_t* face_remap);

// Vertex order by first use in the index list, so that vertex fetches run
// forwards through memory; unused vertices follow in their old order, so
// the remap is a permutation of all vertices. False as above.
bool mesh_optimize_vertices(const uint32_t* indices, int32_t face_count, int32_t vertex_count,
                            uint32_t* vertex_remap);
