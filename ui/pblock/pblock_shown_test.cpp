#include "ui/pblock/pblock_shown.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/pblock/pblock.h"
#include "ui/pblock/pblock_testing.h"
#include "ui/pblock/pblock_ui.h"

namespace {

// Records which values' controls were refreshed; installed for one test.
class shown_ui_c : public pblock_ui_c {
public:
    shown_ui_c() { pblock_ui_install(this); }
    ~shown_ui_c() override { pblock_ui_install(nullptr); }
    void update_controls(pvalue_c* value, pwindow_t) override { refreshed.push_back(value->id); }
    peditor_c* create_editor(const pcustom_c*, pblock_c*, pvalue_c*) override { return nullptr; }

    std::vector<int32_t> refreshed;
};

// Values written again with what they held, or changed and changed back,
// keep their controls; changed ones of every type and the custom value
// (its content is its handler's) are refreshed.
TEST(PblockShown, RefreshesOnlyTheValuesThatChanged) {
    shown_ui_c ui;
    pblock_c block;
    create_displacement(block);
    int32_t window = 0;
    block.window = &window;
    block.set_int(4, 1);
    const pblock_shown_c before(block);

    block.set_int(1, 512);             // Refine
    block.set_float(3, 20.0f);         // Height: its default again
    block.set_float(5, 7.5f);          // Water level
    block.set_int(4, 0);               // Use water level, then back
    block.set_int(4, 1);
    block.set_int(6, block.get_int(6));  // Details unchanged
    EXPECT_EQ(before.refresh_changed(block), 3);
    EXPECT_EQ(ui.refreshed, (std::vector<int32_t>{0, 1, 5}));

    // Kept afresh after a change: nothing but the custom value differs.
    ui.refreshed.clear();
    EXPECT_EQ(pblock_shown_c(block).refresh_changed(block), 1);
    EXPECT_EQ(ui.refreshed, (std::vector<int32_t>{0}));
    block.window = nullptr;
}

// Text and float values compare by their content: a float of the same
// bits (NaN included) is the same, -0 is not 0.
TEST(PblockShown, TextsAndFloatsCompareByContent) {
    shown_ui_c ui;
    pblock_c block;
    block.create("t", "", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  0, "Label", "", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1, PBLOCK_TAG_END,
                  1, "Gain", "", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1, PBLOCK_TAG_END,
                  2, "Bias", "", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
    int32_t window = 0;
    block.window = &window;
    block.set_text(0, "Sun");
    block.set_float(1, std::nanf(""));
    block.set_float(2, 0.0f);
    const pblock_shown_c before(block);
    block.set_text(0, "Sun");
    block.set_float(1, std::nanf(""));
    block.set_float(2, -0.0f);
    EXPECT_EQ(before.refresh_changed(block), 1);
    EXPECT_EQ(ui.refreshed, (std::vector<int32_t>{2}));
    block.set_text(0, "Sky");
    EXPECT_EQ(before.refresh_changed(block), 2);
    block.window = nullptr;
}

}  // namespace
