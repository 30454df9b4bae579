#pragma once
// The picture of an icon button: its plate cell stretched to the button's
// size (borders dropped where the button joins a neighbour, a divider
// drawn at a joined left or top edge) with the icon blended over it.

#include <cstdint>

#include "foundation/image/img.h"

struct button_canvas_t {
    int32_t width;   // client size
    int32_t height;
    uint32_t flags;  // button flags (the join bits count)
    bool highlighted;
    bool greyed;     // the icon of a disabled button
    bool caption;    // the icon goes left of a caption instead of centred
    int32_t offset;  // 1 while pressed
};

// RGB8 in drawing order, the width rounded up to a multiple of 4. plate is
// the button plate (style 1) in drawing order, icon an RGBA8 icon. False
// when the canvas cannot be made.
bool button_canvas(const button_canvas_t& look, const img_c& plate, const img_c& icon, img_c& out);
