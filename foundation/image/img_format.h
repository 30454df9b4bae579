#pragma once
// Pixel formats of img_c: ids, names, channel counts and sizes.

#include <cstdint>

#include "foundation/image/img_format_id.h"

constexpr int32_t img_format_count = 30;  // ids 0 .. 29

// The format's name, or null for an id without one.
const char* img_format_name(int32_t format);
// 0 for ids outside the table.
int32_t img_format_channels(int32_t format);
// Bytes of one pixel; of one 4 x 4 block for the block formats.
int32_t img_format_bytes_per_pixel(int32_t format);
// 1 up to RGBA8, 2 up to RGBA16F, 4 above; meaningful up to RGBA32F.
int32_t img_format_bytes_per_channel(int32_t format);
// DXT1 .. ATI2N.
bool img_format_is_block(int32_t format);
// R8 .. RGBA32F: plain channels of one width each, which most operations
// can address channel by channel.
bool img_format_is_plain(int32_t format);
// R16F .. RGBA16F and R32F .. RGBA32F.
bool img_format_is_half(int32_t format);
bool img_format_is_float(int32_t format);
