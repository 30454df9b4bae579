/*
 * Computes a window's placement and title from plain numbers, without calling the window system.
 * The banner is chosen at compile time by pointer size.
 */
#include "rt/hal/hal_wnd_layout.h"

#include <algorithm>

namespace {

// The engine's banner names the build's processor.
constexpr const char* banner = sizeof(void*) == 8 ? "Quorvane OZM vBeta2.0 (x64)" : "Quorvane OZM vBeta2.0 (x86)";

}  // namespace

hal_wnd_placement_t hal_wnd_place(int32_t mode, bool has_parent, const hal_wnd_rect_t& work, int32_t width,
                                  int32_t height) {
    hal_wnd_placement_t place{};
    place.full_screen = mode == HAL_WND_FULL_SCREEN;
    // Full screen keeps the requested size unclamped, with x and y left at 0 from the
    // value-initialised result.
    if (place.full_screen) {
        place.width = width;
        place.height = height;
        return place;
    }
    // Embedded mode without a parent falls back to a popup.
    place.child = mode == HAL_WND_EMBEDDED && has_parent;
    place.width = std::min(work.right - work.left, width);
    place.height = std::min(work.bottom - work.top, height);
    // The window is centred in the work area, with odd remainders rounded down: for a work area of
    // 100..1380 and a width of 801, x = (1480 - 801) >> 1 = 339.
    place.x = (work.right + work.left - place.width) >> 1;
    place.y = (work.bottom + work.top - place.height) >> 1;
    return place;
}

const char* hal_kind_name(int32_t kind) {
    switch (kind) {
    case 1: return "DX9";
    case 2: return "DX10";
    case 4: return "RTRT";
    default: return "None";
    }
}

str_c hal_wnd_title(int32_t kind, int32_t width, int32_t height) {
    // For kind 1 at 800 by 600 this gives "<banner> - DX9 - (800x600)".
    return str_c("%s - %s - (%dx%d)", banner, hal_kind_name(kind), int(width), int(height));
}
