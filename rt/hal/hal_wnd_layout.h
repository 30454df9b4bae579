#pragma once
// Where a graphics window goes and what its title says, apart from the
// window system.

#include <cstdint>

#include "foundation/str.h"

// Window modes of the engine's setting.
enum hal_wnd_mode : int32_t {
    HAL_WND_FULL_SCREEN = 0,
    HAL_WND_CAPTION = 1,   // a popup window with a caption
    HAL_WND_EMBEDDED = 2,  // a child of the given parent
};

struct hal_wnd_rect_t {
    int32_t left, top, right, bottom;
};

struct hal_wnd_placement_t {
    bool full_screen;
    bool child;  // a plain child of the parent, left where it is made
    int32_t x, y, width, height;
};

// Full screen: a bare popup at (0, 0) of the window's size. Otherwise the
// size is clamped to the work area and centred in it; mode 2 with a parent
// makes a child, without one a captioned popup.
hal_wnd_placement_t hal_wnd_place(int32_t mode, bool has_parent, const hal_wnd_rect_t& work_area, int32_t width,
                                  int32_t height);

// "DX9", "DX10", "RTRT" by OZMSDK_HAL value; "None" for any other (the
// OpenGL shell included).
const char* hal_kind_name(int32_t kind);

// "<banner> - <kind name> - (<width>x<height>)".
str_c hal_wnd_title(int32_t kind, int32_t width, int32_t height);

// The first sample count, from the requested one (at least 1) down in steps
// of 2, that `supported` accepts; 0 when none is.
template <typename Supported>
int32_t hal_pick_sample_count(int32_t requested, Supported supported) {
    for (int32_t count = requested > 1 ? requested : 1; count > 0; count -= 2) {
        if (supported(count)) return count;
    }
    return 0;
}
