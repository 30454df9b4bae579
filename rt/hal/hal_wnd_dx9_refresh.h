#pragma once
// The refresh rate of a full-screen Direct3D 9 window, apart from the
// device that lists the display modes.

#include <cstdint>

struct hal_display_mode_t {
    int32_t width, height, refresh_rate;
};

// 60 Hz, or the rate of the listed mode of exactly the window's size (at
// least 640 x 480) that is closest to 85 Hz; a later mode wins only when
// strictly closer.
int32_t hal_wnd_dx9_refresh_rate(const hal_display_mode_t* modes, int32_t count, int32_t width, int32_t height);
