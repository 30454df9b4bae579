/*
 * Picks a full-screen refresh rate: 60 Hz unless a mode of the window's size has a rate strictly
 * closer to 85 Hz.
 */
#include "rt/hal/hal_wnd_dx9_refresh.h"

#include <cstdlib>

int32_t hal_wnd_dx9_refresh_rate(const hal_display_mode_t* modes, int32_t count, int32_t width, int32_t height) {
    constexpr int32_t wanted = 85;
    int32_t rate = 60;
    for (int32_t i = 0; i < count; ++i) {
        const hal_display_mode_t& m = modes[i];
        if (m.width < 640 || m.height < 480 || m.width != width || m.height != height) continue;
        if (std::abs(m.refresh_rate - wanted) < std::abs(rate - wanted)) rate = m.refresh_rate;
    }
    return rate;
}
