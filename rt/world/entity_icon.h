#pragma once
// The icon of an entity kind as a picture, for lists and tool buttons.

#include <cstdint>

class img_c;

// The kind's 32 x 32 cell of the icon atlas as RGB8 with channels 0 and 2
// exchanged, with the padlock blended over it when locked. False, the
// image untouched, for a cell outside the atlas.
bool ve_icon(int32_t kind, img_c& icon, bool locked);
