#pragma once
// Items in a row (win32_hlist_c, left to right) or a column (win32_vlist_c,
// top to bottom). Fixed items keep their size; the others share the room
// left by weight, and the pixels lost to rounding stay empty at the end.
// Without a stretching item the room beyond the fixed ones stays empty.

#include "ui/layout.h"

class win32_hlist_c : public win32_layout_c {
public:
    void arrange(int32_t width, int32_t height) override;
};

class win32_vlist_c : public win32_layout_c {
public:
    void arrange(int32_t width, int32_t height) override;
};
