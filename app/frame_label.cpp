/*
 * Formats the animation bar's frame label into the fixed text buffer that is returned by value.
 */
#include "app/frame_label.h"

#include <algorithm>
#include <cstdio>

lx_label_text_t lx_frame_label(int32_t frame, int32_t count) {
    lx_label_text_t t;
    const int32_t n = std::max(count, 1);
    // Frame 7 of count 5 clamps to index 4, giving "Frame 5 of 5"; count 0 gives "Frame 1 of 1".
    std::snprintf(t.text, sizeof(t.text), "Frame %d of %d", std::clamp(frame, 0, n - 1) + 1, n);
    return t;
}
