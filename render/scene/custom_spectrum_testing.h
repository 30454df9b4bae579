#pragma once
// Test support: a parameter block's colour row, set to one value in every band.

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "render/scene/custom_spectrum.h"
#include "ui/pblock/pblock.h"

inline spectrum_value_t& colour_row(pblock_c& block, int32_t row) {
    return *static_cast<spectrum_value_t*>(block.custom_data(row));
}

inline void set_flat(spectrum_value_t& colour, double value) {
    colour.mode = SPECTRUM_MODE_SPECTRUM;
    std::fill(std::begin(colour.samples), std::end(colour.samples), value);
    colour.update_spectrum();
}
