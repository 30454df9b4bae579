#pragma once
// What a block's values were before a change that may touch many of them
// (keyframes evaluated, a reset), so that afterwards only the controls of
// the values that changed are refreshed: under Wine every control refreshed
// costs the window a message round trip or more, and whole panels of them
// kept it busy for seconds.

#include <cstdint>
#include <vector>

#include "ui/pblock/pdata.h"

class pblock_c;

class pblock_shown_c {
public:
    // Keeps the content of every value of the block.
    explicit pblock_shown_c(const pblock_c& block);
    // Refreshes the controls of the values whose content differs from the
    // kept one; custom values, whose content lives with their handler,
    // always. The count refreshed.
    int32_t refresh_changed(pblock_c& block) const;

private:
    std::vector<pdata_c> kept;
};
