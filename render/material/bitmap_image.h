#pragma once
// The image behind a bitmap texture: loading with float normalisation, the
// placeholder shown when there is no usable image, and the texel lookup.

#include <cstdint>

#include "foundation/image/img.h"
#include "render/material/color.h"

class trace_c;

// The "Mode" row of a bitmap.
enum BITMAP_MODE : int32_t {
    BITMAP_MODE_RGB = 0,
    BITMAP_MODE_GRAYSCALE = 1,
    BITMAP_MODE_ALPHA = 2,
    BITMAP_MODE_NORMAL_MAP = 3,
};

// R8, RGB8, RGBA8, R16, RGB16, RGBA16, R32F, RGB32F and RGBA32F: the formats
// the lookup decodes.
bool bitmap_format_accepted(int32_t format);

// 64 x 64 RGB8, 16-pixel squares of near-black and orange.
void bitmap_make_placeholder(img_c& image);

// Where loads report when their caller gives no log: texture files are read
// deep inside material and scene readers, which have none to hand on. The
// program points it at its main log; none by default.
void bitmap_set_default_log(trace_c* logger);
trace_c* bitmap_default_log();

// Reads the file at path into image. False, with image and max_luminance
// as they were, for an empty path, a file that cannot be read or a format
// the lookup does not decode; the reasons go to why as warnings (may be
// null), and whether the read ran out of memory to out_of_memory (may be
// null). Float images as below.
bool bitmap_read_image(const char* path, img_c& image, float& max_luminance, trace_c* why,
                       bool* out_of_memory = nullptr);

// Replaces image with the file at path. Float images are divided by their
// largest channel value when that exceeds 1, which max_luminance receives;
// otherwise it is 1. An empty path, a file that cannot be read or a format
// the lookup does not decode gives the placeholder and false; the reason
// goes to logger (or the default log) as a warning; whether the read ran
// out of memory to out_of_memory (may be null).
bool bitmap_load_image(const char* path, img_c& image, float& max_luminance, trace_c* logger,
                       bool* out_of_memory = nullptr);

// The texel value at (u, v), components in 0..1 for integer images. Rows
// wrap around in both directions; v grows toward the first row. The image
// must be of an accepted format; any other, or an empty image, gives black.
void bitmap_lookup(const img_c& image, double u, double v, int32_t mode, bool nearest, bool scalar, color3_t& out);
