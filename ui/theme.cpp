/*
 * Keeps a chain of living theme objects whose newest member is in force, each owning the fonts and
 * solid brushes it creates. The constructor picks a theme index from a registry value, builds
 * eight fonts (four kinds, upright and turned) and one brush per colour of both themes, then
 * pushes itself onto the chain; the destructor unlinks it and deletes those objects. The free
 * accessors read the head of the chain and fall back to theme 0's colour row, the stock black
 * brush or the stock GUI font when no theme lives.
 */
#include "ui/theme.h"

#include <algorithm>

#include "ui/registry.h"

// Rows are theme indexes and columns the colour numbers controls ask for; theme_color reads the
// row given by theme_index().
const COLORREF win32_theme_colors[THEME_COUNT][THEME_COLOR_COUNT] = {
    {
        RGB(40, 40, 40),     RGB(72, 72, 72),    RGB(40, 40, 40),    RGB(104, 104, 104), RGB(96, 96, 96),
        RGB(144, 152, 160),  RGB(0, 0, 0),       RGB(50, 50, 50),    RGB(144, 152, 160), RGB(96, 96, 96),
        RGB(205, 205, 222),  RGB(92, 102, 115),  RGB(255, 255, 255), RGB(243, 151, 28),  RGB(181, 32, 2),
        RGB(40, 40, 40),     RGB(243, 151, 28),  RGB(144, 152, 160), RGB(255, 128, 128), RGB(64, 255, 64),
        RGB(128, 128, 255),  RGB(255, 128, 0),   RGB(255, 255, 64),
    },
    {
        RGB(94, 94, 94),     RGB(153, 153, 153), RGB(101, 101, 101), RGB(174, 174, 174), RGB(132, 132, 132),
        RGB(158, 158, 158),  RGB(0, 0, 0),       RGB(64, 64, 64),    RGB(144, 152, 160), RGB(132, 132, 132),
        RGB(16, 16, 16),     RGB(118, 131, 143), RGB(255, 255, 255), RGB(128, 80, 24),   RGB(181, 32, 2),
        RGB(101, 101, 101),  RGB(255, 255, 255), RGB(255, 255, 240), RGB(128, 0, 0),     RGB(0, 128, 0),
        RGB(0, 0, 128),      RGB(128, 64, 0),    RGB(255, 255, 64),
    },
};

namespace {

// One font kind; each is created twice, once with zero escapement and once turned.
struct font_kind_t {
    const char* face;
    int32_t height;
    int32_t weight;
};

// Indexed by THEME_FONT value; the fonts array stores kind x 2 + rotated, so bold turned is slot
// 5.
constexpr font_kind_t font_kinds[THEME_FONT_KINDS] = {
    {"Tahoma", 13, FW_NORMAL},
    {"Tahoma", 11, FW_NORMAL},
    {"Tahoma", 13, FW_BOLD},
    {"Courier New", 13, FW_NORMAL},
};

// Head of the chain of living themes, linked through each theme's previous pointer.
win32_theme_c* current_theme = nullptr;

// Colours and brushes answer even before a theme exists (or after the last
// one went): from the table of theme 0, and with the stock brush.
int32_t clamp_color(int32_t n) { return std::clamp(n, 0, THEME_COLOR_COUNT - 1); }

// Built when the library loads; the program's own theme, built later,
// takes over while it lives.
win32_theme_c library_theme("Quorvane.OZM");

}  // namespace

// For example, a stored 77 becomes 1 and -1 becomes 0.
int32_t theme_clamp_index(int32_t value) { return std::clamp(value, 0, THEME_COUNT - 1); }

win32_theme_c::win32_theme_c(const char* app_key) {
    // A null key skips the registry read entirely.
    index = app_key ? theme_clamp_index(win32_reg_get_int(app_key, "theme", 0)) : 0;
    for (int32_t kind = 0; kind < THEME_FONT_KINDS; ++kind) {
        for (int32_t rotated = 0; rotated < 2; ++rotated) {
            // Escapement is in tenths of a degree, so 900 turns the text by 90 degrees; width 0
            // lets GDI derive the width from the height.
            fonts[kind * 2 + rotated] =
                CreateFontA(font_kinds[kind].height, 0, rotated ? 900 : 0, 0, font_kinds[kind].weight, FALSE, FALSE,
                            FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                            DEFAULT_PITCH | FF_DONTCARE, font_kinds[kind].face);
        }
    }
    // Brushes are made for both themes, not only this one's index, though theme_brush hands out
    // only this theme's row.
    for (int32_t theme = 0; theme < THEME_COUNT; ++theme) {
        for (int32_t n = 0; n < THEME_COLOR_COUNT; ++n) {
            brushes[theme][n] = CreateSolidBrush(win32_theme_colors[theme][n]);
        }
    }
    // The push happens last, so a theme becomes current only once all its fonts and brushes exist.
    previous = current_theme;
    current_theme = this;
}

win32_theme_c::~win32_theme_c() {
    if (current_theme == this) {
        current_theme = previous;
    } else {
        // Torn down out of order: unlink from whichever theme came after.
        for (win32_theme_c* t = current_theme; t; t = t->previous) {
            if (t->previous == this) {
                t->previous = previous;
                break;
            }
        }
    }
    for (HFONT font : fonts) {
        // Null handles are skipped, which covers a font or brush whose creation failed.
        if (font) DeleteObject(font);
    }
    for (auto& row : brushes) {
        for (HBRUSH brush : row) {
            if (brush) DeleteObject(brush);
        }
    }
}

int32_t theme_index() { return current_theme ? current_theme->index : 0; }

COLORREF theme_color(int32_t n) { return win32_theme_colors[theme_index()][clamp_color(n)]; }

uint8_t theme_color_r(int32_t n) { return GetRValue(theme_color(n)); }
uint8_t theme_color_g(int32_t n) { return GetGValue(theme_color(n)); }
uint8_t theme_color_b(int32_t n) { return GetBValue(theme_color(n)); }

HBRUSH theme_brush(int32_t n) {
    if (!current_theme) return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    return current_theme->brushes[current_theme->index][clamp_color(n)];
}

HFONT theme_font(int32_t kind, bool rotated) {
    if (!current_theme) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    kind = std::clamp(kind, 0, THEME_FONT_KINDS - 1);
    return current_theme->fonts[kind * 2 + (rotated ? 1 : 0)];
}
