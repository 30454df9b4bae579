#pragma once
// A display row of a block: the values from first up to the next row's
// first value (or the end of the block). An unlabelled row shows the name
// of its first value.

#include <cstdint>

#include "foundation/str.h"

class prow_c {
public:
    prow_c(int32_t first, bool labelled, const char* label) : first(first), labelled(labelled) {
        this->label.set(label ? label : "");
    }
    virtual ~prow_c() = default;

    int32_t first;
    uint8_t labelled;
    str_c label;
};
