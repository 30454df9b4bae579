#pragma once
// The physical sky's built-in preview pictures, as their encoded files
// (generated at build time from render/scene/data).

#include <cstdint>

struct sky_picture_t {
    const char* name;  // the extension picks the decoder
    const uint8_t* bytes;
    int32_t size;
};

constexpr int32_t sky_picture_count = 4;
// The earth maps' size, as the sky keeps them.
constexpr int32_t sky_earth_map_width = 260, sky_earth_map_height = 132;

// In SKY_PICTURE order: day and night earth maps, landscape panorama, floor.
extern const sky_picture_t sky_pictures[sky_picture_count];
