/*
 * Builds the checker submap's two parameter blocks and evaluates its pattern: the position within
 * the texture tile picks one of the two colours in the "colors" block. The pattern type and grid
 * line width come from the "control" block, and the swap flag exchanges which colour each region
 * gets.
 */
#include "render/material/submap_checker.h"

#include <cmath>

#include "render/material/procedural.h"
#include "render/scene/custom_spectrum.h"

lvx_submap_checker_c::lvx_submap_checker_c() {
    pnotifier_c* listener = this;
    // Control block: a three-entry type combo defaulting to the checker, and a width in percent
    // from 0 to 100 defaulting to 5.
    blocks[SUBMAP_BLOCK_KIND].create(
        "control", "Checker control", this,
        {PBLOCK_TAG_BEGIN,
         CHECKER_TYPE_VALUE, "Type", "Pattern type", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3, "Checker pattern", "Stripes pattern", "Uniform grid",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         CHECKER_WIDTH, "Width", "Grid width", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 5, PBLOCK_TAG_RANGE, 0, 100, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "%",
             PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // Colours block: the swap check and two spectra, Color1 dark and Color2 light by default.
    blocks[SUBMAP_BLOCK_KIND + 1].create(
        "colors", "Checker colors", this,
        {PBLOCK_TAG_BEGIN,
         CHECKER_SWAP, "Swap", "Swap", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         CHECKER_COLOR1, "Color1", "Color 1", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_DARK_PLAIN, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         CHECKER_COLOR2, "Color2", "Color 2", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_LIGHT_PLAIN, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
}

void lvx_submap_checker_c::evaluate(lvx_thread_c*, const ray_query_c*, const ray_hit_t*, const double uv[2],
                                    color3_t& out, bool) const {
    const pblock_c& control = blocks[SUBMAP_BLOCK_KIND];
    const pblock_c& colors = blocks[SUBMAP_BLOCK_KIND + 1];
    // The position within a tile, so -0.75 and 1.25 both read as 0.25 and the pattern repeats in
    // every tile.
    const double fu = tile_fraction(uv[0]), fv = tile_fraction(uv[1]);
    bool a = false;  // a pattern type from outside the list shows Color2 everywhere
    switch (control.get_int(CHECKER_TYPE_VALUE)) {
    // Exactly one coordinate in the lower half marks Color1: (0.25, 0.75) is Color1, (0.25, 0.25)
    // and (0.75, 0.75) are Color2.
    case CHECKER_PATTERN: a = (fu < 0.5) != (fv < 0.5); break;
    case CHECKER_STRIPES: a = fv < 0.5; break;
    case CHECKER_GRID: {
        // Width 5 gives w = 0.0125 on each side of the lines at 0, 0.5 and 1; with strict
        // comparisons width 0 draws no line.
        const double w = double(control.get_float(CHECKER_WIDTH)) / 400;
        a = fu < w || fv < w || 1 - fu < w || 1 - fv < w || std::fabs(0.5 - fu) < w || std::fabs(0.5 - fv) < w;
        break;
    }
    default: break;
    }
    const bool swap = colors.get_int(CHECKER_SWAP) != 0;
    // Color1 where the pattern holds and Color2 elsewhere, exchanged when swap is set.
    out = submap_color(colors, a != swap ? CHECKER_COLOR1 : CHECKER_COLOR2);
}
