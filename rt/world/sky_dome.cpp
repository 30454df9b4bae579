/*
 * Builds the sky dome's geometry and the sky resources shared by the engine. The vertex and index
 * arrays are filled in the caller's storage and uploaded as static buffers. The "ozm_env" and
 * "ozm_bkg" shaders and their vertex formats are created next, each format right after its own
 * shader because it is bound to it.
 */
#include "rt/world/sky_dome.h"

#include <cmath>
#include <numbers>

#include "rt/hal/hal.h"
#include "rt/hal/shader_file.h"

void sky_dome_vertices(float positions[sky_dome_vertex_count * 3]) {
    // Single precision, as the shaders see it.
    const float degrees = std::numbers::pi_v<float> / 180;
    // j runs the polar angle from 0 to 180 degrees in steps of 9, and i runs the azimuth from 0 to
    // 360 in steps of 18. For example j = 10, i = 5 gives 90 and 90 degrees, the point (0, R, 0).
    for (int32_t j = 0; j <= 20; ++j) {
        for (int32_t i = 0; i <= 20; ++i) {
            const float theta = float(j) * 9 * degrees, phi = float(i) * 18 * degrees;
            // Rows of 21 vertices with three floats each, so vertex 21 j + i starts at float 3 (21
            // j + i).
            float* p = positions + (21 * j + i) * 3;
            p[0] = sky_dome_radius * std::cos(phi) * std::sin(theta);
            p[1] = sky_dome_radius * std::sin(phi) * std::sin(theta);
            p[2] = sky_dome_radius * std::cos(theta);
        }
    }
}

void sky_dome_indices(uint16_t indices[sky_dome_index_count]) {
    uint16_t* out = indices;
    // 20 row pairs x 10 column pairs x 4 gives the 800 indices. The largest index is 21·19 + 18 +
    // 22 = 439, below the 441 vertices and within uint16_t.
    for (int32_t r = 0; r < 20; ++r) {
        for (int32_t k = 0; k < 10; ++k) {
            const int32_t top = 21 * r + 2 * k;
            *out++ = uint16_t(top);
            *out++ = uint16_t(top + 21);
            *out++ = uint16_t(top + 1);
            *out++ = uint16_t(top + 22);
        }
    }
}

bool create_env_resources(hal_c& hal, const hal_shader_texts_t& env, const hal_shader_texts_t& bkg,
                          ozm_sky_resources_t& out) {
    // 441 x 3 floats, 5292 bytes, on the stack.
    float positions[sky_dome_vertex_count * 3];
    uint16_t indices[sky_dome_index_count];
    sky_dome_vertices(positions);
    sky_dome_indices(indices);
    // The size is in bytes: 441 x 3 x 4 = 5292.
    out.dome_vertices = hal.add_vertex_buffer(int32_t(sizeof positions), HAL_BUFFER_STATIC, positions);
    if (out.dome_vertices < 0) return false;
    // Two bytes per index, matching the uint16_t array.
    out.dome_indices = hal.add_index_buffer(sky_dome_index_count, 2, HAL_BUFFER_STATIC, indices);
    if (out.dome_indices < 0) return false;

    out.env_shader = hal.add_shader("ozm_env", env.vertex, env.geometry, env.fragment, env.header);
    if (out.env_shader < 0) return false;
    // The env format has one element and the bkg format two. Each is made against the shader
    // created just before it.
    const ozmsdk_format_desc_t env_format[] = {{0, 1, 0, 3}};
    out.env_format = hal.add_vertex_format(env_format, 1, out.env_shader);
    if (out.env_format < 0) return false;

    out.bkg_shader = hal.add_shader("ozm_bkg", bkg.vertex, bkg.geometry, bkg.fragment, bkg.header);
    if (out.bkg_shader < 0) return false;
    const ozmsdk_format_desc_t bkg_format[] = {{0, 1, 0, 2}, {0, 2, 0, 2}};
    out.bkg_format = hal.add_vertex_format(bkg_format, 2, out.bkg_shader);
    // Success depends only on the last step, because every earlier failure has already returned.
    return out.bkg_format >= 0;
}
