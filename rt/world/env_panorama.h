#pragma once
// An environment map's picture made into what the real-time sky draws: the
// latitude-longitude panorama the prefilter takes (env_prefilter.h), and
// from it the prefiltered cube with the levels of the environment file.

#include <cstdint>

class img_c;
class lvx_map_c;

// The factor that brings the renderer's radiance to the real-time scale at
// an environment "Power" in percent.
float env_radiance_scale(int32_t power);

// Each texel of panorama (RGB32F, W = 4 N columns, H = 2 N rows) the mean
// of 2 x 4 directions spread over its cell, read from map (its picture
// loaded) and times scale.
void env_resample(const lvx_map_c& map, float scale, img_c& panorama);

// The cube of map's picture (loaded) at first size n0 > 0: an n0 x n0
// RGB32F cube image with its full mip chain, level k the k-th level of an
// environment file made with size n0. False when memory runs out.
bool env_cube_of_map(const lvx_map_c& map, float scale, int32_t n0, img_c& cube);
