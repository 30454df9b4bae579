#pragma once
// Where each field of a frame-buffer file lies (app/dsi.h describes the
// file), shared by its reader and its writer.

#include <bit>
#include <cstdint>

#include "app/dsi.h"
#include "render/frame/frame.h"

namespace dsi_layout {

// Channel rows go out as the machine holds its floats.
static_assert(std::endian::native == std::endian::little, "the file is little-endian");

constexpr char signature[] = "Double-precision Synthetic Image - LUMIVEXON by: Velnor Quask Drembt";
static_assert(sizeof signature == 69, "68 characters and the NUL");
constexpr int32_t version = 256;

// Header field offsets.
constexpr int at_version = 69;
constexpr int at_storage = 73;
constexpr int at_width = 74;
constexpr int at_height = 78;
constexpr int at_supersampling = 82;
constexpr int at_samples = 86;
constexpr int at_offsets = 94;
static_assert(at_offsets + 8 * FRAME_CHANNEL_COUNT == dsi_header_size);

// The pixels' trailer after the channels.
constexpr char trailer_tag[8] = {'L', 'V', 'X', 'P', 'I', 'X', 'E', 'L'};
constexpr int32_t trailer_version = 1;
constexpr int trailer_at_version = 8;
constexpr int trailer_at_key = 12;
constexpr int trailer_at_render_ms = 20;
constexpr int trailer_at_even = 28;
constexpr int trailer_at_width = 36;
constexpr int trailer_at_height = 40;
constexpr int trailer_at_radius = 44;
constexpr int trailer_fixed_size = 48;
// Per stored pixel: its count.
constexpr int64_t trailer_pixel_bytes = 4;

// The light subpaths' part after the pixels' trailer.
constexpr char light_tag[8] = {'L', 'V', 'X', 'L', 'I', 'G', 'H', 'T'};
constexpr int32_t light_version = 1;
constexpr int light_at_version = 8;
constexpr int light_at_width = 12;
constexpr int light_at_height = 16;
constexpr int light_at_layers = 20;
constexpr int light_at_weights = 24;
constexpr int light_fixed_size = 28;

// The animation frame's part after the light subpaths' part.
constexpr char scene_frame_tag[8] = {'L', 'V', 'X', 'F', 'R', 'A', 'M', 'E'};
constexpr int32_t scene_frame_version = 1;
constexpr int scene_frame_at_version = 8;
constexpr int scene_frame_at_index = 12;
constexpr int scene_frame_size = 16;

inline uint64_t get_le(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

inline void put_le(uint8_t* p, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

inline int32_t get_i32(const uint8_t* p) { return static_cast<int32_t>(static_cast<uint32_t>(get_le(p, 4))); }

// Keeps 19 channels of 12 bytes a pixel, the header, the trailer, the
// light subpaths' part (weights, and ten layers at most a pixel each) and
// the animation frame's part inside 64 bits.
constexpr int64_t max_pixels =
    (INT64_MAX - dsi_header_size - trailer_fixed_size - light_fixed_size - scene_frame_size) /
                               (FRAME_CHANNEL_COUNT * 12 + trailer_pixel_bytes + 4 + frame_light_layers * 12);

// The shapes a render or the placeholder frame can have; anything else in
// a header is damage, and would otherwise divide by zero or overflow sizes.
inline bool sound_shape(int64_t width, int64_t height, int64_t supersampling) {
    if (supersampling < 1 || supersampling > 3 || width <= 0 || height <= 0) return false;
    if (width % (4 * supersampling) != 0 || height % (4 * supersampling) != 0) return false;
    return width * height <= max_pixels;  // each below 2^31: no overflow
}

// Fills the offsets of the present channels packed from the header on, 0
// for the others; returns the end of the last channel. Needs a sound shape.
inline int64_t packed_offsets(FRAME_STORAGE storage, int64_t width, int64_t height, const bool* present,
                              int64_t* offsets) {
    int64_t running = dsi_header_size;
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c) {
        offsets[c] = 0;
        if (!present[c]) continue;
        offsets[c] = running;
        running += width * height * frame_channel_bytes_per_pixel(static_cast<FRAME_CHANNEL>(c), storage);
    }
    return running;
}

// The light layers that have a light subpaths' part, one bit each.
inline uint32_t light_layers_of(const frame_c& frame) {
    uint32_t layers = 0;
    for (int32_t c = 0; c < frame_light_layers; ++c)
        if (frame.splat_channel(static_cast<FRAME_CHANNEL>(c))) layers |= 1u << c;
    return layers;
}

}  // namespace dsi_layout
