/*
 * Checks the parameter block wrapper through its public calls and, where layout matters, through
 * the pblock_c behind get_internal. The cases cover value ids and rows, checked numbers,
 * conversions between value types, loading from an inic tree and deep cloning. text_of reads a
 * value's text through a 64-byte buffer.
 */
#include "ozmsdk_pblock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ozmsdk_img.h"
#include "testing/temp_folder.h"
#include "ui/pblock/pblock.h"

namespace {

std::string text_of(ozmsdk_pblock_c& block, int id) {
    char out[64];
    block.get_string(id, out, sizeof out);
    return out;
}

// The spinner takes id 0 and a row of its own, and the two checks share the opened row, whose
// first value is 1: 3 values on 2 rows.
TEST(SdkPblock, RowsHoldAnOpenRowsValuesAndOtherwiseOneEach) {
    ozmsdk_pblock_c block("b", "", nullptr);
    EXPECT_EQ(block.add_spinner("Scale", "", 1.0f, 0.0f, 10.0f, 0.1f), 0);
    block.begin_row();
    EXPECT_EQ(block.add_check("A", "", false), 1);
    EXPECT_EQ(block.add_check("B", "", true), 2);
    block.end_row();
    EXPECT_EQ(block.nv(), 3);
    EXPECT_EQ(block.nr(), 2);

    const pblock_c& inside = *static_cast<pblock_c*>(block.get_internal());
    EXPECT_EQ(inside.row(1)->first, 1);
    EXPECT_EQ(inside.value(0)->ctrl, PBLOCK_CTRL_SPINNER);
    EXPECT_EQ(inside.value(0)->companion, PBLOCK_CTRL_EDIT);
    EXPECT_EQ(inside.value(0)->ctrl_id, -1);
}

TEST(SdkPblock, ACheckedNumberSharesALabelledRow) {
    ozmsdk_pblock_c block("b", "", nullptr);
    // The call returns the check's id; the spinner follows as id 1, both on one row labelled with
    // the number's name.
    EXPECT_EQ(block.add_c_spinner("Use", "", true, "Radius", "", 2.5f, 0.0f, 9.0f, 0.5f), 0);
    EXPECT_EQ(block.nv(), 2);
    EXPECT_EQ(block.nr(), 1);
    const pblock_c& inside = *static_cast<pblock_c*>(block.get_internal());
    EXPECT_EQ(inside.value(1)->value.type(), PDATA_FLOAT);
    EXPECT_EQ(inside.value(0)->width, 24);
    EXPECT_TRUE(inside.row(0)->labelled);
    EXPECT_STREQ(inside.row(0)->label.c_str(), "Radius");
    // Defaults apply on reset: the check reads true and the float 2.5 prints as 2.5.
    block.reset();
    EXPECT_TRUE(block.get_bool(0));
    EXPECT_EQ(text_of(block, 1), "2.5");
}

TEST(SdkPblock, SettersConvertToTheValuesType) {
    ozmsdk_pblock_c block("b", "", nullptr);
    const int count = block.add_slider("Count", "", 3, 0, 10, 1);
    // The double quote in the default is stored as an underscore, as the later set_string checks
    // again.
    const int name = block.add_string("Name", "", "a\"b", true);
    const int size = block.add_spinner("Size", "", 0.5f, 0.0f, 1.0f, 0.1f);
    block.reset();
    EXPECT_EQ(text_of(block, name), "a_b");
    EXPECT_EQ(text_of(block, size), "0.5");
    block.set_float(name, 2.75f);
    EXPECT_EQ(text_of(block, name), "2.75000");
    block.set_string(name, "say \"hi\"");
    EXPECT_EQ(text_of(block, name), "say _hi_");
    // Text set on an int value is read from its leading number, so 42 apples gives 42.
    block.set_string(count, "42 apples");
    EXPECT_EQ(block.get_int(count), 42);
    block.set_bool(size, true);
    EXPECT_EQ(block.get_float(size), 1.0f);
    // Ids outside the block are ignored and read as nothing.
    block.set_int(99, 1);
    EXPECT_EQ(block.get_int(-1), 0);
    EXPECT_EQ(text_of(block, 3), "");
}

using SdkPblockFiles = temp_folder_test;

TEST_F(SdkPblockFiles, LoadsFromAGroupOfAnInicTree) {
    // Two groups each set count, and only bDef should reach the block named b.
    const std::string path = write("blocks.inic", "otherDef\n{\n\tcount 9\n}\nbDef\n{\n\tcount 4\n}\n");
    ozmsdk_inic_c tree;
    ASSERT_TRUE(tree.load(path.c_str()));
    ozmsdk_pblock_c block("b", "", nullptr);
    block.add_spinner("Count", "", 1, 0, 10, 1);
    block.add_check("Flag", "", true);
    block.reset();
    // Cleared after reset, so reading 1 later shows that the load put the default back.
    block.set_int(1, 0);
    EXPECT_TRUE(block.load_inic(tree.get_root()));
    EXPECT_EQ(block.get_int(0), 4);
    EXPECT_EQ(block.get_int(1), 1);  // absent from the group: its default

    ozmsdk_pblock_c missing("c", "", nullptr);
    missing.add_spinner("Count", "", 1, 0, 10, 1);
    // No cDef group exists, so the load fails; reset was never called, so the count still reads 0.
    EXPECT_FALSE(missing.load_inic(tree.get_root()));
    EXPECT_EQ(missing.get_int(0), 0);
}

TEST(SdkPblock, CloneIsDeepAndClosesTheOpenRow) {
    ozmsdk_pblock_c source("b", "", nullptr);
    source.add_spinner("Count", "", 5, 0, 10, 1);
    source.reset();
    ozmsdk_pblock_c copy;
    copy.begin_row();
    ASSERT_TRUE(copy.clone(&source));
    // The copy still reads 5 after the source changes, so it holds its own values.
    source.set_int(0, 7);
    EXPECT_EQ(copy.get_int(0), 5);
    copy.add_check("After", "", false);  // on a row of its own: the open row went with the clone
    EXPECT_EQ(copy.nr(), 2);
}

}  // namespace
