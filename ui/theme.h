#pragma once
// The look every window of the toolkit paints with: two themes (0 dark
// grey, 1 light grey), each a table of 23 colours, plus the theme fonts.
// Controls never use literal colours; they name theme colour N, and the
// brush of colour N of the current theme is theme brush N.

#include <windows.h>

#include <cstdint>

constexpr int32_t THEME_COUNT = 2;
constexpr int32_t THEME_COLOR_COUNT = 23;

// 0x00BBGGRR, [theme][colour].
extern const COLORREF win32_theme_colors[THEME_COUNT][THEME_COLOR_COUNT];

// Font kinds; each exists upright and turned by 90 degrees.
enum THEME_FONT : int32_t {
    THEME_FONT_NORMAL = 0,
    THEME_FONT_SMALL = 1,
    THEME_FONT_BOLD = 2,
    THEME_FONT_FIXED = 3,
};
constexpr int32_t THEME_FONT_KINDS = 4;

// The theme in force: the last one constructed that still lives. The
// library builds one when it loads (registry key "Quorvane.OZM"); the
// program builds its own with its key before anything is shown.
class win32_theme_c {
public:
    // Theme 0 for a null key, else the registry value "theme" of the key,
    // brought into 0..1 (the tables hold two themes only).
    explicit win32_theme_c(const char* app_key);
    win32_theme_c(const win32_theme_c&) = delete;
    win32_theme_c& operator=(const win32_theme_c&) = delete;
    ~win32_theme_c();

    int32_t index = 0;
    HFONT fonts[THEME_FONT_KINDS * 2] = {};  // kind x 2 + (1 when rotated)
    HBRUSH brushes[THEME_COUNT][THEME_COLOR_COUNT] = {};

private:
    win32_theme_c* previous = nullptr;  // in force again when this one goes
};

// Clamps a stored theme value into the themes that exist.
int32_t theme_clamp_index(int32_t value);

// Accessors of the theme in force. Colour indexes outside 0..22 are
// clamped into the table.
int32_t theme_index();
COLORREF theme_color(int32_t n);
uint8_t theme_color_r(int32_t n);
uint8_t theme_color_g(int32_t n);
uint8_t theme_color_b(int32_t n);
HBRUSH theme_brush(int32_t n);
HFONT theme_font(int32_t kind, bool rotated = false);
