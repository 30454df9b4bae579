#pragma once
// The overlays drawn on a developed 8-bit image (bytes blue, green, red): a
// luminance histogram in the lower right corner, and the information stamp,
// a line of render figures along the bottom.

#include <cstdint>

#include "foundation/image/img.h"
#include "render/engine/render_stats.h"

constexpr int32_t histogram_bins = 48;
constexpr int32_t stamp_text_size = 256;  // bytes of each stamp text, its end included
constexpr int32_t stamp_min_size = 129;   // smaller images get no stamp

// Darkens a 50 x 18 box 4 pixels from the lower right corner and draws 48
// white bars, each up to 16 pixels, of the image's luminance counts. RGB8
// only; other images are left alone.
void draw_histogram(img_c& image);

// "WxH | elapsed | passes | efficiency", then " | camera label" and
// " | sky caption" when given; cut to fit the buffer.
void format_stamp_text(char (&text)[stamp_text_size], int32_t width, int32_t height, const render_stats_t& stats,
                       const char* camera_label, const char* sky_caption);

// Darkens the bottom 15 rows and writes the text over them in the stamp
// font, 6 pixels per character, as far as the width allows. Only on RGB8
// images of at least 129 x 129 pixels.
void draw_stamp(img_c& image, const char* text);
