/*
 * Checks that an editor's notify_changed goes through its value: the listener hears the block and
 * the value's id, and the linked value is turned on. An editor made without a value reports
 * nothing.
 */
#include "ui/pblock/peditor.h"

#include <gtest/gtest.h>

#include "ui/pblock/pblock.h"
#include "ui/pblock/pblock_testing.h"

namespace {

// All window methods do nothing, so the editor can be tested without any window.
class windowless_editor_c : public peditor_c {
public:
    using peditor_c::peditor_c;
    void create(void*, pwindow_t) override {}
    void resize(int32_t, int32_t) override {}
    void show() override {}
    void enable(bool) override {}
};

TEST(peditor, notify_changed_reports_the_edited_value_to_its_listener_and_link) {
    test_listener_c heard;
    pblock_c block;
    block.create("edited", "Edited", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  0, "Flag", "", PDATA_INT, PBLOCK_TAG_END,
                  1, "Map", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                      PBLOCK_TAG_CUSTOM, &test_custom, 3, PBLOCK_TAG_LISTENER, &heard, PBLOCK_TAG_LINK, 0,
                      PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
    // Value 1 links to position 0, the Flag.
    windowless_editor_c editor(&block, block.value(1));
    EXPECT_EQ(editor.value, block.value(1));
    EXPECT_EQ(editor.block, &block);
    editor.notify_changed();
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.last_block, &block);
    EXPECT_EQ(heard.last_id, 1);
    // The Flag started at 0 and is turned on by the link.
    EXPECT_EQ(block.get_int(0), 1) << "the linked flag is turned on";

    windowless_editor_c detached;  // made without a value: nothing to report
    detached.notify_changed();
    EXPECT_EQ(heard.calls, 1);
}

}  // namespace
