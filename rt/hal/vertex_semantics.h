#pragma once
// Vertex inputs by semantic: what a vertex format carries and what a vertex
// program reads. A program drawn with a format that lacks one of its inputs
// reads garbage on a conforming device, so the back ends compare the two
// before they draw.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rt/hal/hal_types.h"

struct vertex_semantic_t {
    std::string name;  // upper case: semantics are matched without regard to case
    uint32_t index = 0;
    bool operator==(const vertex_semantic_t&) const = default;
};

// "POSITION", "TEXCOORD", "NORMAL", "TANGENT" or "BINORMAL" for usages 1
// to 5; null for any other.
const char* vertex_usage_semantic(int32_t usage);
// The semantics of a format's elements: each usage's name, numbered 0, 1,
// 2 in element order. False when an element has an unknown usage.
bool vertex_format_semantics(const ozmsdk_format_desc_t* elements, int32_t count, std::vector<vertex_semantic_t>& out);
// Whether a Direct3D 10 device can lay vertices out by the format: 1 to
// 32 elements, each of a known usage, in a stream below hal_max_streams,
// with 1 to 4 components of a type that has a device format (floats of any
// count; halves and bytes 1, 2 or 4).
bool vertex_format_valid(const ozmsdk_format_desc_t* elements, int32_t count);
// A semantic as written in a program ("TexCoord1", "NORMAL"): its name in
// upper case and its trailing number (0 without one).
vertex_semantic_t vertex_semantic_parse(const std::string& text);
// System values ("SV_" names) are made by the device, not read from vertices.
bool vertex_semantic_is_system(const vertex_semantic_t& semantic);
// The program's inputs that the format does not carry, system values aside.
std::vector<vertex_semantic_t> vertex_inputs_missing(const std::vector<vertex_semantic_t>& inputs,
                                                     const std::vector<vertex_semantic_t>& format);
// The input signature of compiled Direct3D 10 code (its "ISGN" chunk), in
// register order. False when the bytes hold no whole signature.
bool vertex_semantics_from_code(const void* code, size_t size, std::vector<vertex_semantic_t>& out);
// "NORMAL0 TEXCOORD5": the semantics with their numbers, space-separated.
std::string vertex_semantics_text(const std::vector<vertex_semantic_t>& semantics);
