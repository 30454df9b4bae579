#pragma once
// Pixel formats of img_c: ids, names, channel counts and sizes.

#include <cstdint>

enum OZMSDK_IMG_FORMAT : int32_t {
    OZMSDK_IMG_FORMAT_NONE = 0,
    OZMSDK_IMG_FORMAT_R8 = 1,
    OZMSDK_IMG_FORMAT_RG8 = 2,
    OZMSDK_IMG_FORMAT_RGB8 = 3,
    OZMSDK_IMG_FORMAT_RGBA8 = 4,
    OZMSDK_IMG_FORMAT_R16 = 5,
    OZMSDK_IMG_FORMAT_RG16 = 6,
    OZMSDK_IMG_FORMAT_RGB16 = 7,
    OZMSDK_IMG_FORMAT_RGBA16 = 8,
    OZMSDK_IMG_FORMAT_R16F = 9,
    OZMSDK_IMG_FORMAT_RG16F = 10,
    OZMSDK_IMG_FORMAT_RGB16F = 11,
    OZMSDK_IMG_FORMAT_RGBA16F = 12,
    OZMSDK_IMG_FORMAT_R32F = 13,
    OZMSDK_IMG_FORMAT_RG32F = 14,
    OZMSDK_IMG_FORMAT_RGB32F = 15,
    OZMSDK_IMG_FORMAT_RGBA32F = 16,
    OZMSDK_IMG_FORMAT_RGBE8 = 17,
    OZMSDK_IMG_FORMAT_RGB9E5 = 18,
    OZMSDK_IMG_FORMAT_RGB565 = 20,
    OZMSDK_IMG_FORMAT_RGBA4 = 21,
    OZMSDK_IMG_FORMAT_RGB10A2 = 22,
    OZMSDK_IMG_FORMAT_DXT1 = 25,
    OZMSDK_IMG_FORMAT_DXT3 = 26,
    OZMSDK_IMG_FORMAT_DXT5 = 27,
    OZMSDK_IMG_FORMAT_ATI1N = 28,
    OZMSDK_IMG_FORMAT_ATI2N = 29,
};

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
