/*
 * Snapshots the content of each value of a block, then later refreshes only the controls of values
 * whose content differs, comparing first by type and then by content.
 */
#include "ui/pblock/pblock_shown.h"

#include <cstring>

#include "ui/pblock/pblock.h"

namespace {

bool same_content(const pdata_c& a, const pdata_c& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case PDATA_NONE: return true;
    case PDATA_INT: return a.get_int() == b.get_int();
    case PDATA_FLOAT: {
        // By their bits: a NaN stays the same, -0 and 0 show differently.
        const float x = a.get_float(), y = b.get_float();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case PDATA_STRING: return std::strcmp(a.text(), b.text()) == 0;
    // Custom and other types never compare equal, so their controls are always refreshed.
    default: return false;
    }
}

}  // namespace

pblock_shown_c::pblock_shown_c(const pblock_c& block) {
    kept.reserve(size_t(block.value_count()));
    for (int32_t i = 0; i < block.value_count(); ++i) kept.push_back(block.value(i)->value);
}

int32_t pblock_shown_c::refresh_changed(pblock_c& block) const {
    int32_t refreshed = 0;
    for (int32_t i = 0; i < block.value_count(); ++i) {
        // Values past the snapshot's size have nothing to compare with and are refreshed. Each
        // refresh is counted even when the block has no window and refresh_control does nothing.
        if (size_t(i) < kept.size() && same_content(kept[size_t(i)], block.value(i)->value)) continue;
        block.refresh_control(i);
        ++refreshed;
    }
    return refreshed;
}
