#pragma once
// The viewport's three shader programs, in the Direct3D 9 HLSL dialect (the
// graphics layer puts its define line first). Each vertex stage writes
// mvp times the position and passes the other inputs on; the matrices are
// row-major and map column vectors, as the engine hands them out.

struct viewport_shader_text_t {
    const char* name;
    const char* header;  // vertex input and interpolants
    const char* vertex;
    const char* fragment;
};

// "lvx_shaded": the UV grid tinted by "diff", lit by "ldir" with a floor of
// 0.55. Mesh vertices: position, texture coordinate, normal.
extern const viewport_shader_text_t viewport_shaded_shader;
// "lvx_linear": the vertex colour, opaque. Vertices: position, colour.
extern const viewport_shader_text_t viewport_linear_shader;
// "lvx_flat": "grid" times "col". Vertices: position, texture coordinate.
extern const viewport_shader_text_t viewport_flat_shader;
