#pragma once
// The viewport's three shader programs, in the Direct3D 9 HLSL dialect (the
// graphics layer puts its define line first). Each vertex stage writes
// mvp times the position and passes the other inputs on; the matrices are
// row-major and map column vectors, as the engine hands them out.
//
// A compiler without texture sampling (tex2D) refuses the two textured
// programs; each then has a subset form that compiles with such a
// compiler and draws without the texture. Platform-neutral.

#include <cstdint>
#include <functional>

class trace_c;

struct viewport_shader_form_t {
    const char* header;  // vertex input and interpolants; may be null
    const char* vertex;
    const char* fragment;
};

struct viewport_shader_text_t {
    const char* name;
    viewport_shader_form_t full;
    // Without a texture; vertex null where the full form needs no subset.
    viewport_shader_form_t subset;
    // What the subset form leaves out, as the render log says it.
    const char* subset_loses;
    // What is not drawn when neither form compiles.
    const char* missing;
};

// "lvx_shaded": the UV grid tinted by "diff", lit by "ldir" with a floor of
// 0.55. Mesh vertices: position, texture coordinate, normal. Its subset
// form lights "diff" alone, per vertex: the light is affine in the normal
// and, for normals of at most unit length, never clamped, so it is the
// same interpolated.
extern const viewport_shader_text_t viewport_shaded_shader;
// "lvx_linear": the vertex colour, opaque. Vertices: position, colour.
extern const viewport_shader_text_t viewport_linear_shader;
// "lvx_flat": "grid" times "col". Vertices: position, texture coordinate.
// Its subset form is "col" alone.
extern const viewport_shader_text_t viewport_flat_shader;

// Makes the shader through add (name, vertex, fragment, header): the full
// form, else the subset form, saying so in the log; -1, with an error in
// the log, when neither compiles. full tells which form was made.
using viewport_add_shader_t = std::function<int32_t(const char*, const char*, const char*, const char*)>;
int32_t viewport_make_shader(const viewport_shader_text_t& text, const viewport_add_shader_t& add, trace_c* log,
                             bool& full);
