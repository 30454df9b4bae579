/*
 * Exercises pblock_c::create against several definition lists: the displacement block from the
 * test helpers, values outside labels, the edges of the grammar, the data of each control kind,
 * and lists that end early. layout renders the rows as text, so a whole row structure is checked
 * in one comparison. test_custom_c::live counts custom data still alive, so tests zero it and
 * check that it is back to 0 once their block is destroyed.
 */
#include "ui/pblock/pblock_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/pblock/pblock.h"
#include "ui/pblock/pblock_testing.h"
#include "ui/pblock/pexplorer.h"

namespace {

class test_explorer_c : public pexplorer_c {
public:
    // A minimal concrete explorer whose address the open-pick test checks is stored.
    win32_explorer_c* create_explorer() const override { return nullptr; }
};

// The rows as "label|first..end" with "-" for unlabelled rows.
std::string layout(const pblock_c& block) {
    std::string text;
    for (int32_t r = 0; r < block.row_count(); ++r) {
        const prow_c* row = block.row(r);
        // row_end supplies the end, so the last row ends at the value count: rows starting at 0
        // and 2 over 3 values print 0..2 and 2..3.
        text += (row->labelled ? row->label.c_str() : "-") + std::string("|") + std::to_string(row->first) + ".." +
                std::to_string(block.row_end(r)) + " ";
    }
    return text;
}

TEST(PblockBuilder, BuildsTheWorkedDisplacementBlock) {
    test_custom_c::live = 0;
    {
        pblock_c block;
        create_displacement(block);
        EXPECT_STREQ(block.name, "displacement");
        EXPECT_STREQ(block.description, "Displacement properties");
        ASSERT_EQ(block.value_count(), 8);
        ASSERT_EQ(block.row_count(), 6);
        // Labelled rows hold two values each; every value outside a label pair gets a one-value
        // row.
        EXPECT_EQ(layout(block), "Displace|0..2 -|2..3 -|3..4 Waterlevel|4..6 -|6..7 -|7..8 ");
        EXPECT_EQ(block.values->capacity(), 8) << "trimmed to size";

        const pvalue_c* map = block.value(0);
        EXPECT_EQ(map->value.type(), PDATA_CUSTOM);
        EXPECT_EQ(map->ctrl, PBLOCK_CTRL_CUSTOM);
        EXPECT_EQ(map->custom, &test_custom);
        EXPECT_EQ(test_level(block, 0), 2) << "new_value got the argument";
        EXPECT_EQ(map->width, 120);

        const pvalue_c* refine = block.value(1);
        EXPECT_STREQ(refine->name, "Refine");
        EXPECT_STREQ(refine->description, "Displacement refinement");
        EXPECT_EQ(refine->value.type(), PDATA_INT);
        EXPECT_EQ(refine->ctrl, PBLOCK_CTRL_SPINNER);
        EXPECT_EQ(refine->companion, PBLOCK_CTRL_EDIT);
        EXPECT_EQ(refine->ctrl_id, -1);
        EXPECT_EQ(refine->companion_id, -1);
        EXPECT_EQ(refine->def.get_int(), 256);
        EXPECT_EQ(refine->value.get_int(), 256) << "reset ends creation";
        EXPECT_EQ(refine->min->get_int(), 32);
        EXPECT_EQ(refine->max->get_int(), 4096);
        EXPECT_EQ(refine->step->get_int(), 32);
        EXPECT_STREQ(refine->units, "px");

        EXPECT_EQ(block.value(2)->ctrl, PBLOCK_CTRL_SLIDER);
        EXPECT_EQ(block.value(2)->step->get_int(), 5);
        EXPECT_STREQ(block.value(2)->units, "%");

        const pvalue_c* height = block.value(3);
        EXPECT_EQ(height->value.type(), PDATA_FLOAT);
        EXPECT_EQ(height->value.get_float(), 20.0f);
        // 0.01 has no exact float, so the comparison is against the float literal, which rounds
        // the same way.
        EXPECT_EQ(height->min->get_float(), 0.01f) << "the double stored as the nearest float";
        EXPECT_EQ(height->max->get_float(), 2500.0f);
        EXPECT_EQ(height->step->get_float(), 1.0f);

        EXPECT_EQ(block.value(4)->ctrl, PBLOCK_CTRL_CHECK);
        EXPECT_EQ(block.value(4)->width, 18);
        EXPECT_EQ(block.value(5)->def.get_float(), 1.0f);

        const pvalue_c* details = block.value(6);
        EXPECT_EQ(details->ctrl, PBLOCK_CTRL_COMBO);
        ASSERT_EQ(details->combo_count(), 3);
        EXPECT_STREQ(details->list_texts[2], "Enhanced micro-tri normals");
        EXPECT_FALSE(details->has_range());
        EXPECT_STREQ(block.value(7)->list_texts[0], "1 unit = 1 millimeter");

        // No value here has a LINK or LISTENER tag, so link keeps -1 and listener stays null; ids
        // run 0 to 7 in order.
        for (int32_t i = 0; i < 8; ++i) {
            EXPECT_EQ(block.value(i)->id, i);
            EXPECT_EQ(block.value(i)->link, -1);
            EXPECT_EQ(block.value(i)->listener, nullptr);
        }
    }
    EXPECT_EQ(test_custom_c::live, 0);
}

TEST(PblockBuilder, ValuesOutsideLabelledRowsGetRowsOfTheirOwn) {
    pblock_c block;
    block.create("params", "Material", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  0, "Name", "Material name", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_TEXT, -1,
                      PBLOCK_TAG_DEFAULT, "Material", PBLOCK_TAG_END,
                  1, "Alias", "Material alias", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, "Material", PBLOCK_TAG_END,
                  2, "Twosided", "Two-sided", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
                      PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_END,
                  3, "Opacity", "Opacity map", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                      PBLOCK_TAG_CUSTOM, &test_custom, 2, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
    // Four values with no LABEL give four rows of one value each.
    EXPECT_EQ(layout(block), "-|0..1 -|1..2 -|2..3 -|3..4 ");
    EXPECT_STREQ(block.text(0), "Material");
    EXPECT_EQ(block.get_int(2), 1);
}

TEST(PblockBuilder, FollowsTheGrammarAtItsEdges) {
    pblock_c block;
    // Items before BEGIN are skipped whatever their kind, and the two ENDs after BEGIN are passed
    // over. The second LABEL relabels the first one's row, which holds Count and Text until
    // ROW_END. read_attributes skips 99, "stray" and 2.5, and the later DEFAULT 0 is what reset
    // clamps.
    block.create("edges", "", nullptr,
                 {7, "ignored before the start", 3.5, PBLOCK_TAG_BEGIN, PBLOCK_TAG_END, PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,  // no row is open: makes no row
                  PBLOCK_TAG_LABEL, "First \"label\"",
                  PBLOCK_TAG_LABEL, "Relabelled",
                  0, "Count", "", PDATA_INT,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, 1, 1000000,
                      99, "stray", 2.5,  // skipped one at a time
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
                  1, "Text", "", PDATA_STRING,
                      PBLOCK_TAG_DEFAULT, "first", PBLOCK_TAG_DEFAULT, "a \"quoted\" text", PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_LABEL, "Say \"x\"",
                  2, "Scale", "", PDATA_FLOAT, PBLOCK_TAG_DEFAULT, 3, PBLOCK_TAG_RANGE, 0, 10,
                      PBLOCK_TAG_LINK, 0, PBLOCK_TAG_MASK, 6, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
    EXPECT_EQ(layout(block), "Relabelled|0..2 Say \"x\"|2..3 ") << "labels are display texts, copied as they are";
    EXPECT_EQ(block.get_int(0), 1) << "default 0 clamped into 1..1000000";
    EXPECT_STREQ(block.text(1), "a _quoted_ text") << "the second default wins, quotes replaced";
    EXPECT_EQ(block.get_float(2), 3.0f) << "an int item where a float is due";
    EXPECT_EQ(block.value(2)->max->get_float(), 10.0f);
    EXPECT_EQ(block.value(2)->link, 0);
    EXPECT_EQ(block.value(2)->mask, 6);
}

TEST(PblockBuilder, ReadsTheDataOfEveryControlKind) {
    test_listener_c listener;
    test_explorer_c explorer;
    pblock_c block;
    // The open pick reads companion kind, companion id, explorer and caption. The folder pick
    // stops after its companion id, and the button after its control id. A nullptr item is of kind
    // NULL_POINTER, so next_listener gives null.
    block.create("kinds", "", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  0, "Open", "", PDATA_STRING,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_PICK_OPEN, 123, PBLOCK_CTRL_TEXT, 124, &explorer, L"Open a map",
                      PBLOCK_TAG_LISTENER, &listener, PBLOCK_TAG_END,
                  1, "Folder", "", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_PICK_FOLDER, 125, PBLOCK_CTRL_TEXT, 126,
                      PBLOCK_TAG_END,
                  2, "Go", "", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_BUTTON, 127, PBLOCK_TAG_LISTENER, nullptr,
                      PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
    const pvalue_c* open = block.value(0);
    EXPECT_EQ(open->ctrl, PBLOCK_CTRL_PICK_OPEN);
    EXPECT_EQ(open->ctrl_id, 123);
    EXPECT_EQ(open->companion, PBLOCK_CTRL_TEXT);
    EXPECT_EQ(open->companion_id, 124);
    EXPECT_EQ(open->explorer, &explorer);
    EXPECT_STREQ(open->caption, L"Open a map");
    EXPECT_EQ(open->listener, &listener);
    EXPECT_EQ(block.value(1)->companion_id, 126);
    // A folder pick reads no explorer, so the explorer stays null.
    EXPECT_EQ(block.value(1)->explorer, nullptr);
    EXPECT_EQ(block.value(2)->ctrl_id, 127);
    // A button reads no companion data, so companion keeps PBLOCK_CTRL_NONE.
    EXPECT_EQ(block.value(2)->companion, PBLOCK_CTRL_NONE);
}

TEST(PblockBuilder, ListsThatEndEarlyStopCleanly) {
    test_custom_c::live = 0;
    {
        pblock_c empty;
        // BEGIN followed by END alone: the skip loop stops with nothing left, and the END closes
        // the list.
        empty.create("empty", "", nullptr, {PBLOCK_TAG_BEGIN, PBLOCK_TAG_END});
        EXPECT_EQ(empty.value_count(), 0);
        EXPECT_EQ(empty.row_count(), 0);

        pblock_c cut;
        // This list has no END at all. Past its end the reader answers END, which closes the
        // value's attributes and then the entry loop; the combo count of 1000 is capped by the 0
        // items left.
        cut.create("cut", "", nullptr,
                   {PBLOCK_TAG_BEGIN, 0, "Map", "", PDATA_CUSTOM, PBLOCK_TAG_CUSTOM, &test_custom, 1,
                    PBLOCK_TAG_CUSTOM, &test_custom, 4, PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 1000});
        ASSERT_EQ(cut.value_count(), 1);
        EXPECT_EQ(test_level(cut, 0), 4) << "the later custom tag replaces the earlier";
        EXPECT_EQ(test_custom_c::live, 1) << "and frees its data";
        EXPECT_EQ(cut.value(0)->combo_count(), 0) << "no entries beyond the list";
    }
    EXPECT_EQ(test_custom_c::live, 0);
}

}  // namespace
