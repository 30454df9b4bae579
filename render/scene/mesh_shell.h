#pragma once
// The geometry a mesh renders with in place of its own while a render is
// prepared: a displacement shell around it, or the box of an instance.
// Allocated zeroed; the arrays are owned and freed by
// lvx_mesh_c::free_shell.

#include <cstdint>

#include "render/scene/mesh_records.h"

class lvx_kdtree_c;
class lvx_map_c;
class lvx_object_c;

enum SHELL_TYPE : int32_t {
    SHELL_TYPE_DISPLACEMENT = 1,
    SHELL_TYPE_INSTANCE = 2,
};

struct mesh_shell_t {
    int32_t type;
    mesh_vertex_t* vertices;
    double* smooth_normals;  // 3 per base vertex (displacement only)
    int32_t vertex_count;
    mesh_face_t* faces;
    int32_t face_count;
    uint8_t* split_config;  // 1 per base face (displacement only)
    lvx_object_c* instance;  // the object an instance box shows
    double to_source[16];     // row-major
    double to_instance[16];
    double dir_to_source[16];
    double vec_to_instance[16];
    double box_min[3];
    double box_max[3];
    // What tracing a displacement shell reads of its material, taken when
    // it is built so that rays need not read the rows.
    const lvx_kdtree_c* heightfield;  // the material's; not owned
    const lvx_map_c* map;             // the "Displace" map; not owned
    float water_level;                // in heightfield heights, 0 when off
    float slope_step;                 // 1 / the larger side of the map's image
    int32_t details;                  // shading-normal mode
};
