#pragma once
// The engine's start record. It crosses the engine library's boundary, so
// its fields keep this order and these widths. The handles are Win32's
// module and window handles, held as plain pointers so that the record is
// readable without windows.h.

#include <cstdint>

// Bits of hud_flags.
enum engine_hud_flags : uint32_t {
    ENGINE_HUD_NO_CONSOLE_KEY = 0x2,
    ENGINE_HUD_NO_DECALS = 0x4,
    ENGINE_HUD_NO_AXES = 0x8,
    ENGINE_HUD_STATS = 0x10,
    ENGINE_HUD_HALSTATS = 0x20,
    ENGINE_HUD_SCENESTATS = 0x40,
    ENGINE_HUD_FRAMESTATS = 0x80,
    ENGINE_HUD_BUDGETS = 0x100,
    ENGINE_HUD_DEVMODE = 0x200,
};

struct ozmsdk_engine_params_t {
    void* hinstance;      // handed to the graphics window, sound and input
    void* hwnd;           // the caller's window; null when the engine makes its own
    int32_t width, height;
    int32_t hz;
    int32_t depth;        // depth-buffer bits (always 16 from the configuration)
    int32_t stencil;
    int32_t msaa;         // 0 none, 1 to 4 = 2x, 4x, 6x, 8x
    int32_t reserved0;
    int32_t hal;          // OZMSDK_HAL; create writes the back end it started
    int32_t window_mode;  // 0 full screen, 1 windowed, 2 embedded in hwnd
    uint32_t hud_flags;   // engine_hud_flags
    int32_t spec;         // 0 auto, 1 low to 4 very high; create settles it
    int32_t display;      // 0 VGA, 1 passive stereo, 2 active stereo
    int32_t controllers;  // 1 keyboard, 2 mouse, 4 joysticks; create clears the failed ones
    int32_t reserved1;
};
