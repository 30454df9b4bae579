/*
 * Checks the parameter-block model apart from its file text: change notification and links, the
 * calls the model makes into the installed toolkit, copying, cloning, reset, destroy and
 * range-limited reads. Each test builds its blocks with create, either from an inline tag list or
 * through create_displacement. A test_ui_c, while one is alive, records what a block asks of the
 * toolkit. The fixture zeroes test_custom_c::live before every test and expects zero afterwards,
 * so creations and deletions of custom values made in copy, clone and destroy must balance.
 */
#include "ui/pblock/pblock.h"

#include <gtest/gtest.h>

#include "ui/pblock/pblock_testing.h"
#include "ui/pblock/pblock_ui.h"
#include "ui/pblock/peditor.h"

namespace {

// Records what the model asks of the toolkit; installed for one test.
class test_ui_c : public pblock_ui_c {
public:
    // Installing in the constructor and installing null in the destructor keeps the recorder
    // active only for the lifetime of the test's local; pblock_ui_install turns the null back into
    // the no-op implementation.
    test_ui_c() { pblock_ui_install(this); }
    ~test_ui_c() override { pblock_ui_install(nullptr); }

    void update_controls(pvalue_c* value, pwindow_t window) override {
        updated = value;
        updated_window = window;
        ++updates;
    }
    // Gives no editor but keeps the handler that asked, so a test can tell which pcustom_c
    // forwarded the request.
    peditor_c* create_editor(const pcustom_c* type, pblock_c* block, pvalue_c* value) override {
        editor_type = type;
        return nullptr;
    }

    pvalue_c* updated = nullptr;
    pwindow_t updated_window = nullptr;
    int32_t updates = 0;
    const pcustom_c* editor_type = nullptr;
};

class Pblock : public ::testing::Test {
protected:
    void SetUp() override { test_custom_c::live = 0; }
    void TearDown() override { EXPECT_EQ(test_custom_c::live, 0) << "custom data leaked or freed twice"; }
};

// Value 0 links to 1, value 1 links to 2, and value 2 links to id 9, which this three-value block
// does not have.
TEST_F(Pblock, NotifyChangedTellsTheListenerAndTurnsTheLinkOnSilently) {
    test_listener_c changed, linked;
    test_ui_c ui;
    int window_stand_in = 0;
    pblock_c block;
    block.create("link", "", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  0, "Amount", "", PDATA_FLOAT, PBLOCK_TAG_LISTENER, &changed, PBLOCK_TAG_LINK, 1, PBLOCK_TAG_END,
                  1, "Enabled", "", PDATA_INT, PBLOCK_TAG_LISTENER, &linked, PBLOCK_TAG_LINK, 2, PBLOCK_TAG_END,
                  2, "Note", "", PDATA_STRING, PBLOCK_TAG_LINK, 9, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});

    // Notifying value 0 calls its listener and sets the linked int to 1 without calling that
    // value's own listener; with no window nothing is refreshed.
    block.notify_changed(0);
    EXPECT_EQ(changed.calls, 1);
    EXPECT_EQ(changed.last_block, &block);
    EXPECT_EQ(changed.last_id, 0);
    EXPECT_EQ(block.get_int(1), 1);
    EXPECT_EQ(linked.calls, 0) << "the linked value is not notified";
    EXPECT_EQ(ui.updates, 0) << "no window, no controls to refresh";

    // Once the block has a window, notifying value 1 writes "1" into the linked string value and
    // asks the toolkit to refresh that linked value's controls in the window.
    block.window = &window_stand_in;
    block.notify_changed(1);
    EXPECT_STREQ(block.text(2), "1");
    EXPECT_EQ(ui.updated, block.value(2));
    EXPECT_EQ(ui.updated_window, &window_stand_in);

    // Value 2's link to 9 and the unknown id 5 cause no further refresh, so the count stays at the
    // single one from notifying value 1.
    block.notify_changed(2);  // links past the end are ignored
    block.notify_changed(5);
    EXPECT_EQ(ui.updates, 1);
}

// With no test_ui_c alive the calls reach the no-op toolkit: refresh_control does nothing and the
// handler's create_editor yields null; once one is constructed, the same calls arrive at it.
TEST_F(Pblock, WithoutAToolkitWindowCallsDoNothing) {
    pblock_c block;
    create_displacement(block);
    int window_stand_in = 0;
    block.window = &window_stand_in;
    block.refresh_control(1);
    EXPECT_EQ(test_custom.create_editor(&block, block.value(0)), nullptr);

    test_ui_c ui;
    block.refresh_control(1);
    EXPECT_EQ(ui.updated, block.value(1));
    test_custom.create_editor(&block, block.value(0));
    EXPECT_EQ(ui.editor_type, &test_custom);
}

TEST_F(Pblock, CopyValuesCopiesContentAndRowsAndClonesCustomData) {
    test_listener_c listener;
    pblock_c from, to;
    create_displacement(from);
    create_displacement(to);
    // A listener on the destination shows whether copy_values notifies; the test expects it not
    // to.
    to.value(1)->listener = &listener;
    from.set_int(1, 512);
    from.set_float(3, 2.5f);
    static_cast<test_level_t*>(from.custom_data(0))->level = 9;
    from.row(3)->label.set("Renamed");

    to.copy_values(from);
    EXPECT_EQ(to.get_int(1), 512);
    EXPECT_EQ(to.get_float(3), 2.5f);
    EXPECT_EQ(test_level(to, 0), 9);
    EXPECT_NE(to.custom_data(0), from.custom_data(0)) << "cloned, not shared";
    EXPECT_STREQ(to.row(3)->label.c_str(), "Renamed");
    EXPECT_EQ(listener.calls, 0);

    // Changing the source after the copy leaves the destination's level at 9, so the copied custom
    // data is independent.
    static_cast<test_level_t*>(from.custom_data(0))->level = 1;
    EXPECT_EQ(test_level(to, 0), 9);

    // Copying a block into itself must neither lose its custom data nor free it twice; TearDown's
    // live check catches the second.
    to.copy_values(to);
    EXPECT_EQ(test_level(to, 0), 9);
}

TEST_F(Pblock, CopyValuesConvertsAcrossTypesAndStopsAtTheShorterBlock) {
    pblock_c from, to;
    from.create("a", "", nullptr,
                {PBLOCK_TAG_BEGIN, 0, "A", "", PDATA_FLOAT, PBLOCK_TAG_DEFAULT, 2.75, PBLOCK_TAG_END,
                 1, "B", "", PDATA_FLOAT, PBLOCK_TAG_DEFAULT, 1.5, PBLOCK_TAG_END, PBLOCK_TAG_END});
    // The float 2.75 reaches the string value as "2.75"; the destination keeps its one value, so
    // "B" is dropped.
    to.create("a", "", nullptr, {PBLOCK_TAG_BEGIN, 0, "A", "", PDATA_STRING, PBLOCK_TAG_END, PBLOCK_TAG_END});
    to.copy_values(from);
    EXPECT_STREQ(to.text(0), "2.75");
    EXPECT_EQ(to.value_count(), 1);
}

TEST_F(Pblock, CopyValuesSkipsCustomDataOfAnotherHandler) {
    class other_custom_c : public test_custom_c {};
    static const other_custom_c other;
    pblock_c from, to;
    create_displacement(from);
    create_displacement(to);
    // The old data is freed through its own handler before swapping in other, keeping live
    // balanced; other's level 6 is then skipped because its handler differs from the
    // destination's, which keeps level 2 from creation.
    from.value(0)->custom->delete_value(from.value(0)->custom_data);
    from.value(0)->custom = &other;
    from.value(0)->custom_data = other.new_value(6);
    to.copy_values(from);
    EXPECT_EQ(test_level(to, 0), 2);
}

TEST_F(Pblock, CloneIsADeepCopyOfEverything) {
    pblock_c from, to;
    create_displacement(from);
    to.create("other", "", nullptr, {PBLOCK_TAG_BEGIN, 0, "X", "", PDATA_INT, PBLOCK_TAG_END, PBLOCK_TAG_END});
    int owner = 0;
    from.owner = &owner;
    from.set_int(2, 40);

    // Unlike copy_values, clone replaces the destination's whole definition: name, owner, all
    // values and rows, with values and custom data allocated anew.
    to.clone(from);
    EXPECT_STREQ(to.name, "displacement");
    EXPECT_EQ(to.owner, &owner);
    ASSERT_EQ(to.value_count(), 8);
    ASSERT_EQ(to.row_count(), 6);
    EXPECT_EQ(to.get_int(2), 40);
    EXPECT_NE(to.value(2), from.value(2));
    EXPECT_NE(to.custom_data(0), from.custom_data(0));
    EXPECT_STREQ(to.row(3)->label.c_str(), "Waterlevel");
    EXPECT_EQ(to.row_end(5), 8);

    to.clone(to);
    EXPECT_EQ(to.value_count(), 8);
}

TEST_F(Pblock, ResetRestoresDefaultsAndLeavesCustomData) {
    pblock_c block;
    create_displacement(block);
    block.set_int(1, 5000);
    block.set_float(5, 7.5f);
    static_cast<test_level_t*>(block.custom_data(0))->level = 3;
    // reset returns plain values to their defaults, 256 and 1.0, while the custom level 3 is left
    // as set.
    block.reset();
    EXPECT_EQ(block.get_int(1), 256);
    EXPECT_EQ(block.get_float(5), 1.0f);
    EXPECT_EQ(test_level(block, 0), 3);
}

TEST_F(Pblock, DestroyEmptiesTheBlockAndPositionsPastTheEndAreHarmless) {
    pblock_c block;
    create_displacement(block);
    // After destroy, reads at index 0 behave as past the end: null value, zero int, empty text;
    // writes, notifications, refreshes and reset change nothing.
    block.destroy();
    EXPECT_EQ(block.values, nullptr);
    EXPECT_EQ(block.rows, nullptr);
    EXPECT_EQ(block.value(0), nullptr);
    EXPECT_EQ(block.get_int(0), 0);
    EXPECT_STREQ(block.text(0), "");
    EXPECT_EQ(block.limited_int(0), 0);
    block.set_int(0, 1);
    block.notify_changed(0);
    block.refresh_control(0);
    block.reset();

    // alloc_vectors gives non-null storage that holds no values.
    block.alloc_vectors();
    EXPECT_NE(block.values, nullptr);
    EXPECT_EQ(block.value_count(), 0);
}

TEST_F(Pblock, LimitedReadsGuardIndicesAndSizesFromFiles) {
    pblock_c block;
    create_displacement(block);
    block.set_int(1, 1 << 30);
    block.set_int(6, 3);
    block.set_float(3, -1.0f);
    // 1 << 30 is clamped to the range's top, 4096; the three-entry combo's 3 becomes 2; the float
    // -1 rises to the range's bottom, 0.01.
    EXPECT_EQ(block.limited_int(1), 4096);
    EXPECT_EQ(block.limited_int(6), 2);
    EXPECT_EQ(block.limited_float(3), 0.01f);
}

}  // namespace
