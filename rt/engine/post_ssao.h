#pragma once
// Screen-space ambient occlusion (Direct3D 10 only): a 16 x 16 tile of
// random offsets inside the unit ball, 16 reflection directions, two
// window-sized occlusion targets and the occlusion and blur shaders. Like
// the post targets they belong to the engine: built on the first sub-frame
// that asks for occlusion, refitted to a new window size and forgotten with
// the device.

#include <cstdint>

class hal_c;
class mersenne_c;

constexpr int32_t ssao_tile_side = 16;
constexpr int32_t ssao_samples = 16;
// Render-target format of the occlusion targets: RGBA8.
constexpr int32_t ssao_target_format = 4;

// The tile's RGB8 pixels, row by row: the first 256 points of the Halton
// sequence of bases 5, 7 and 11 (mapped to -1..1 per axis) that lie inside
// the unit ball, each stored as trunc((v + 1) x 127.5) in a pixel drawn by
// two numbers of mt (column, then row) among those still empty.
void ssao_build_tile(mersenne_c& mt, uint8_t tile[ssao_tile_side * ssao_tile_side * 3]);
// Uniform unit directions from the Halton values of bases 5 (angle) and 7
// (height) at index j, as (x, y, z, 0): the layout of a float4 array.
void ssao_reflections(float refn[ssao_samples][4]);
// The sampling radius in world units of the "SSAO" setting.
float ssao_radius(int32_t setting);

struct engine_ssao_t {
    int32_t tile = -1;
    int32_t ssao_a = -1, ssao_b = -1;
    int32_t shader_occlusion = -1, shader_blur = -1;  // "ozm_ssao1", "ozm_ssao2"
    int32_t w = 0, h = 0;
    float refn[ssao_samples][4] = {};
    // What the HAL refused is not asked for again: the tile and the shaders
    // are tried once per device, the targets once per window size.
    bool tile_tried = false, shaders_tried = false;
    int32_t refused_w = 0, refused_h = 0;
    bool reported = false;  // the engine has said that occlusion cannot run

    // Builds what is missing for a w x h window: tile and directions,
    // targets and shaders; targets of another size are remade. False when
    // the HAL refuses any of them, or refused them before.
    bool fit(hal_c& hal, mersenne_c& mt, int32_t width, int32_t height);
    // Forgets the handles of a device that is gone.
    void forget();

private:
    bool build_tile(hal_c& hal, mersenne_c& mt);
    bool build_targets(hal_c& hal, int32_t width, int32_t height);
    bool build_shaders(hal_c& hal);
};
