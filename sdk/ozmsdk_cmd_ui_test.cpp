/*
 * Tests the SDK command handle through the toolkit's wrapped command: icon numbers, the caption
 * and tooltip defaults, and the forwarding of the toolkit's queries to the client's overrides,
 * with a thrown exception read as false. A fixture then builds a 300 x 200 panel with three child
 * windows to check the horizontal and vertical layout builders. Fixed sizes and separators are
 * taken first, flexible items share what is left, and attaching hands the layout to the panel.
 */
#include "ozmsdk_cmd_ui.h"

#include <gtest/gtest.h>

#include "ozmsdk_widgets.h"

#include "foundation/image/img.h"
#include "sdk/sdk_module.h"
#include "sdk/sdk_unwrap.h"
#include "sdk/wrapped_cmd_ui.h"
#include "ui/wnd.h"
#include "ui/wnd_testing.h"

namespace {

class counting_cmd_c : public ozmsdk_cmd_ui_c {
public:
    bool is_enabled() override { return enabled; }
    // Throws so the test can show that the toolkit reads a throwing callback as false.
    bool is_checked() override { throw 1; }
    void execute() override { ++executed; }

    bool enabled = true;
    int executed = 0;
};

// The toolkit-side command that the handle forwards to.
cmd_ui_c* inner(ozmsdk_cmd_ui_c& command) { return sdk_unwrap<wrapped_cmd_ui_c>(&command); }

TEST(SdkCommand, IconsComeFromTheStripsAndTheTooltipDefaultsToTheCaption) {
    counting_cmd_c command;
    command.create(ozmsdk_cmd_ui_c::ICON_ID(159), "Render", nullptr);
    ASSERT_NE(inner(command)->icon, nullptr);
    // Number 159 gives a 32-pixel icon, while number 3 below gives a 16-pixel one.
    EXPECT_EQ(inner(command)->icon->w(), 32);
    EXPECT_EQ(inner(command)->icon->h(), 32);
    EXPECT_STREQ(inner(command)->caption.c_str(), "Render");
    EXPECT_STREQ(inner(command)->tooltip.c_str(), "Render");

    command.create(ozmsdk_cmd_ui_c::ICON_ID(3), nullptr, "Stop rendering");
    ASSERT_NE(inner(command)->icon, nullptr);
    EXPECT_EQ(inner(command)->icon->w(), 16);
    EXPECT_STREQ(inner(command)->caption.c_str(), "Render") << "a null caption keeps the old one";
    EXPECT_STREQ(inner(command)->tooltip.c_str(), "Stop rendering");

    // Past the large strip's last cell there is no icon to read.
    command.create(ozmsdk_cmd_ui_c::ICON_ID(159 + 100000), "Far", nullptr);
    EXPECT_EQ(inner(command)->icon, nullptr);
    command.create(ozmsdk_cmd_ui_c::ICON_ID(-1), "Negative", nullptr);
    EXPECT_EQ(inner(command)->icon, nullptr);
}

TEST(SdkCommand, TheToolkitAsksTheClientAndAThrowingCallbackCountsAsFalse) {
    counting_cmd_c command;
    int data = 0;
    command.set_data(&data);
    EXPECT_EQ(command.get_data(), &data);
    cmd_ui_c* toolkit = inner(command);
    EXPECT_TRUE(toolkit->is_enabled());
    command.enabled = false;
    EXPECT_FALSE(toolkit->is_enabled());
    // is_checked throws in the client, and the toolkit still gets false instead of the exception.
    EXPECT_FALSE(toolkit->is_checked());
    toolkit->execute();
    EXPECT_EQ(command.executed, 1);
}

// A parent 300 x 200 pixels holding three children.
class sdk_layout_test : public ::testing::Test {
protected:
    void SetUp() override {
        // The SDK is attached to the test instance before any window is made.
        sdk_attach(test_instance());
        ASSERT_TRUE(parent.create(nullptr, OZMSDK_WND_POPUP_PLAIN));
        parent.move(0, 0, 300, 200);
        for (win32_wnd_c& child : children) ASSERT_TRUE(child.create(test_instance(), parent.hwnd(), "", OZMSDK_WND_CHILD));
    }
    void TearDown() override {
        for (win32_wnd_c& child : children) child.destroy_window();
    }
    RECT placed(int k) {
        RECT rect{};
        GetWindowRect(children[k].hwnd, &rect);
        // Window rectangles are in screen coordinates; mapping the two corner points from the
        // desktop into the parent gives positions relative to it.
        MapWindowPoints(nullptr, parent.hwnd(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    ozmsdk_win32_panel_c parent;
    win32_wnd_c children[3];
};

TEST_F(sdk_layout_test, FlexibleWindowsShareWhatTheFixedOnesLeave) {
    ozmsdk_layout_hlist_c* row = ozmsdk_layout_hlist_c::create();
    ASSERT_NE(row, nullptr);
    row->add(children[0].hwnd, 100);
    row->add_separator(8);
    row->add(children[1].hwnd, -1);
    row->add(children[2].hwnd, -1);
    parent.attach(row);
    // (300 - 108) / 2 = 96 each, one after the other, full height.
    const RECT expected[3] = {{0, 0, 100, 200}, {108, 0, 204, 200}, {204, 0, 300, 200}};
    for (int k = 0; k < 3; ++k) {
        const RECT r = placed(k);
        EXPECT_EQ(r.left, expected[k].left) << k;
        EXPECT_EQ(r.right, expected[k].right) << k;
        EXPECT_EQ(r.top, expected[k].top) << k;
        EXPECT_EQ(r.bottom, expected[k].bottom) << k;
    }
    // The window keeps it up to date.
    parent.move(0, 0, 408, 200);
    // Widened to 408, the two flexible windows get (408 - 108) / 2 = 150 each.
    EXPECT_EQ(placed(1).right - placed(1).left, 150);
}

// A row builder that counts its deletions.
struct counted_row_t : ozmsdk_layout_hlist_c {
    explicit counted_row_t(int& deleted) : deleted(deleted) {}
    // Counts each deletion, so the test can see attach delete the builder exactly once.
    ~counted_row_t() override { ++deleted; }
    int& deleted;
};

TEST_F(sdk_layout_test, AttachingDeletesTheBuilderAndTheWindowKeepsTheLayout) {
    int deleted = 0;
    auto* row = new counted_row_t(deleted);
    row->add(children[0].hwnd, 50);
    row->add(children[1].hwnd, -1);
    parent.attach(row);
    // Attach has already deleted the builder, yet the panel keeps laying out by it.
    EXPECT_EQ(deleted, 1);
    parent.move(0, 0, 250, 200);
    EXPECT_EQ(placed(1).left, 50);
    // At width 250 the fixed 50 stays first and the flexible window takes the remaining 200.
    EXPECT_EQ(placed(1).right, 250);
}

TEST_F(sdk_layout_test, FixedItemsWiderThanTheParentLeaveTheFlexibleOnesNothing) {
    ozmsdk_layout_vlist_c* column = ozmsdk_layout_vlist_c::create();
    column->add(children[0].hwnd, 150);
    column->add(children[1].hwnd, -1);
    column->add_separator(60);
    column->add(children[2].hwnd, 20);
    parent.attach(column);
    // Fixed items and the separator need 150 + 60 + 20 = 230 of the 200-pixel height. The flexible
    // window therefore gets 0, not a negative height, and the last child starts at 150 + 0 + 60 =
    // 210, below the parent.
    EXPECT_EQ(placed(0).bottom, 150);
    EXPECT_EQ(placed(1).bottom - placed(1).top, 0);
    EXPECT_EQ(placed(2).top, 210);
    // In a column every item takes the parent's full width.
    EXPECT_EQ(placed(2).right - placed(2).left, 300);
}

}  // namespace
