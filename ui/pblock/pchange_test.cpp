/*
 * Checks that program writes never reach the change hook and that explicit change notices do.
 * Installing a hook returns the one it replaced, and an empty hook silences reports. The hook
 * found at the start is put back at the end.
 */
#include "ui/pblock/pchange.h"

#include <gtest/gtest.h>

#include "ui/pblock/pblock.h"

TEST(pchange, ChangesReportedByValuesReachTheHookAndWritesDoNot) {
    pblock_c block;
    block.create("test", "", nullptr,
                 {PBLOCK_TAG_BEGIN, 0, "Amount", "", PDATA_FLOAT, PBLOCK_TAG_LINK, 1, PBLOCK_TAG_END,
                  1, "Enabled", "", PDATA_INT, PBLOCK_TAG_END, PBLOCK_TAG_END});
    int32_t reports = 0;
    const pchange_hook_t before = pchange_set_hook([&] { ++reports; });

    block.set_int(1, 0);
    block.set_float(0, 2.5f);
    block.reset();
    EXPECT_EQ(reports, 0) << "writes by the program are not the user's";

    block.notify_changed(0);  // with its link
    block.notify_changed(1);  // without one
    block.notify_changed(7);  // no such value
    // Only the two existing values reported; id 7 reached no hook.
    EXPECT_EQ(reports, 2);

    int32_t other_reports = 0;
    const pchange_hook_t mine = pchange_set_hook([&] { ++other_reports; });
    ASSERT_TRUE(mine);
    pchange_report();
    EXPECT_EQ(other_reports, 1);
    EXPECT_EQ(reports, 2);

    // Put back, the first hook hears again; with none, nobody does.
    pchange_set_hook(mine);
    pchange_report();
    EXPECT_EQ(reports, 3);
    // Clearing returns the hook it removes, which is the first one and so not empty.
    EXPECT_TRUE(static_cast<bool>(pchange_set_hook(nullptr)));
    pchange_report();
    EXPECT_EQ(reports, 3);
    // Restores whatever hook was installed before the test.
    pchange_set_hook(before);
}
