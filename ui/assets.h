#pragma once
// Pictures built into the toolkit: run-length TGA files made at build time
// from the SVG drawings in ui/art (see ui/art/assets.cmake).

#include <cstdint>

struct embedded_file_t {
    const uint8_t* data;
    int32_t size;
};

constexpr int32_t PLATE_STYLES = 5;

// 24-bit, [theme][style]: 0 tab strip 64 x 20 (current tab, other tabs),
// 1 buttons and value fields 96 x 18 (normal, highlighted, disabled),
// 2 list headers 40 x 20 (first column, others), 3 check boxes 75 x 15
// (clear, ticked, clear disabled, ticked disabled, mixed), 4 scroll bars
// 80 x 20 (horizontal track, vertical track, horizontal thumb, vertical thumb).
extern const embedded_file_t embedded_plates[2][PLATE_STYLES];
// 32-bit icon atlases: 256 x 256 of 16 x 16 cells (ids 0..158) and
// 512 x 512 of 32 x 32 cells (ids 159..414).
extern const embedded_file_t embedded_icons_small;
extern const embedded_file_t embedded_icons_large;
extern const embedded_file_t embedded_splash;     // 24-bit 480 x 400: tall enough for the text lines
extern const embedded_file_t embedded_about;      // 24-bit 372 x 234: the about box's picture
extern const embedded_file_t embedded_company;    // 24-bit 96 x 32: the toolbar's logo
extern const embedded_file_t embedded_draggable;  // 24-bit 12 x 12: mark of draggable thumbnails
extern const embedded_file_t embedded_folder;     // 32-bit 48 x 48: folder thumbnail
