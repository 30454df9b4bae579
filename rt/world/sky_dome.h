#pragma once
// The engine-wide resources the sky box draws with, made once per engine:
// the dome (a sphere of 21 x 21 vertices seen from inside, one triangle
// strip of 800 indices) and the "ozm_env" and "ozm_bkg" shaders with their
// vertex formats.

#include <cstdint>

class hal_c;
struct hal_shader_texts_t;

constexpr int32_t sky_dome_vertex_count = 441;
constexpr int32_t sky_dome_index_count = 800;
constexpr float sky_dome_radius = 40960.0f;

// Vertex (row j, column i) at 21 j + i: polar angle 9 j degrees from +Z,
// azimuth 18 i degrees; column 20 repeats column 0 up to rounding.
void sky_dome_vertices(float positions[sky_dome_vertex_count * 3]);
// Row after row, two columns at a time, so that each row's strip runs on
// into the next and the join closes the seam between columns 19 and 0.
void sky_dome_indices(uint16_t indices[sky_dome_index_count]);

struct ozm_sky_resources_t {
    int32_t dome_vertices = -1;
    int32_t dome_indices = -1;
    int32_t env_shader = -1;
    int32_t env_format = -1;
    int32_t bkg_shader = -1;
    int32_t bkg_format = -1;
};

// Creates the dome buffers, then "ozm_env" and its format, then "ozm_bkg"
// and its format, from the shader set's texts. False at the first resource
// the back end refuses; the ones made before it stay made.
bool create_env_resources(hal_c& hal, const hal_shader_texts_t& env, const hal_shader_texts_t& bkg,
                          ozm_sky_resources_t& out);
