#pragma once
// An environment map's picture made into the latitude-longitude panorama
// the prefilter takes (env_prefilter.h).

#include <atomic>
#include <cstdint>

class img_c;
class lvx_map_c;

// The factor that brings the renderer's radiance to the real-time scale at
// an environment "Power" in percent.
float env_radiance_scale(int32_t power);

// Each texel of panorama (RGB32F, W = 4 N columns, H = 2 N rows) the mean
// of 2 x 4 directions spread over its cell, read from map (its picture
// loaded) and times scale. Rows are shared out over six threads; a set
// stop ends it between rows, the rest left as it was.
void env_resample(const lvx_map_c& map, float scale, img_c& panorama, const std::atomic<bool>* stop = nullptr);
