/*
 * Tests the pblocky_c base through an object of three blocks: a plain one, the displacement block
 * and another plain one. Saving writes a named group with the type line and the blocks, and
 * loading reads each block back from its own subgroup. reset and copy_values touch only the blocks
 * in use, and destruction deletes the panels the object holds. The test object overrides
 * block_count, so tests can change after construction how many blocks the base treats as in use.
 * The saved text is captured from a FILE by captured_file_output.
 */
#include "ui/pblock/pblocky.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/inic/inic_parser.h"
#include "testing/temp_folder.h"
#include "ui/pblock/pblock_testing.h"

namespace {

// Three blocks: a plain one, the displacement block and another plain one.
class test_object_c : public pblocky_c {
public:
    // All three blocks are created whatever count is. count only changes what block_count reports.
    explicit test_object_c(int32_t count = 3) : count(count) {
        plain(blocks[0], "first");
        create_displacement(blocks[1]);
        plain(blocks[2], "third");
    }
    int32_t block_count() const override { return count; }
    // Id 4 maps to "layered", which is what the saved "type" line shows.
    const char* type_name(int32_t type_id) const override { return type_id == 4 ? "layered" : "?"; }
    int32_t type_id() const override { return 4; }
    void update() override {}

    int32_t count;

private:
    // Each plain block has one float, "Amount", with default 0.5. It is saved as "amount" inside
    // the group "<name>Def".
    static void plain(pblock_c& block, const char* name) {
        block.create(name, "", nullptr,
                     {PBLOCK_TAG_BEGIN, 0, "Amount", "", PDATA_FLOAT, PBLOCK_TAG_DEFAULT, 0.5, PBLOCK_TAG_END,
                      PBLOCK_TAG_END});
    }
};

// Adds one to a shared counter when destroyed, so a test can see that its owner deleted it.
class counted_panel_c : public ppanel_c {
public:
    explicit counted_panel_c(int32_t* deleted) : deleted(deleted) {}
    ~counted_panel_c() override { ++*deleted; }
    int32_t* deleted;
};

// close false leaves the group's closing brace unwritten.
std::string saved(const pblocky_c& object, const char* indent, bool close) {
    return captured_file_output([&](std::FILE* file) { object.save_inic(file, "materialDef", indent, close); });
}

TEST(Pblocky, WritesTheObjectGroup) {
    test_object_c object;
    object.blocks[0].set_float(0, 2.0f);
    // Only the first plain block was changed, so the third plain block, still at its default, is
    // absent. The untouched displacement block is still written.
    EXPECT_EQ(saved(object, "\t", true),
              "\tmaterialDef\n"
              "\t{\n"
              "\t\ttype layered\n"
              "\n"
              "\t\tfirstDef\n"
              "\t\t{\n"
              "\t\t\tamount 2.00000\n"
              "\t\t}\n"
              "\n"
              "\t\tdisplacementDef\n"
              "\t\t{\n"
              "\t\t\tDisplace\n"
              "\t\t\t{\n"
              "\t\t\t\tlevel 2\n"
              "\t\t\t}\n"
              "\n"
              "\t\t}\n"
              "\n"  // the third block is omitted, but the second was not the last
              "\t}\n"
              "\n");

    // Taking the third block off its default makes it the last block written, which exposes the
    // trailing format.
    object.blocks[2].set_float(0, 1.0f);
    std::string open = saved(object, "", false);
    std::string tail = "\t}\n\n\tthirdDef\n\t{\n\t\tamount 1.00000\n\t}\n";
    EXPECT_EQ(open.substr(open.size() - tail.size()), tail)
        << "no empty line after the last block, and no brace when left open";
}

TEST(Pblocky, AllDefaultObjectShowsOnlyItsType) {
    test_object_c object;
    object.count = 1;
    // With count 1 only the first block is in use, and it is at its default, so the group holds
    // just the type line.
    EXPECT_EQ(saved(object, "", true), "materialDef\n{\n\ttype layered\n\n}\n\n");
}

TEST(Pblocky, LoadsEveryBlockFromItsOwnGroup) {
    test_object_c object;
    object.blocks[0].set_float(0, 4.0f);
    object.blocks[1].set_int(1, 64);
    object.blocks[2].set_float(0, 0.25f);
    std::string text = saved(object, "", true);

    test_object_c loaded;
    // Set away from what the file holds, so the final check proves the value came from the file.
    loaded.blocks[2].set_float(0, 9.0f);
    inic_group_c root;
    // The saved text is parsed back into a group tree; 0 means the parse succeeded.
    ASSERT_EQ(inic_parse(&root, nullptr, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), nullptr), 0);
    EXPECT_TRUE(loaded.load_inic(root.get_group("materialDef", 0)));
    EXPECT_EQ(loaded.blocks[0].get_float(0), 4.0f);
    EXPECT_EQ(loaded.blocks[1].get_int(1), 64);
    EXPECT_EQ(loaded.blocks[2].get_float(0), 0.25f);
}

TEST(Pblocky, ResetAndCopyCoverTheBlocksInUse) {
    test_object_c a, b(2);
    a.blocks[0].set_float(0, 3.0f);
    a.blocks[2].set_float(0, 3.0f);
    // b uses two blocks, so only blocks 0 and 1 are copied and b's block 2 keeps its default.
    b.copy_values(a);
    EXPECT_EQ(b.blocks[0].get_float(0), 3.0f);
    EXPECT_EQ(b.blocks[2].get_float(0), 0.5f) << "only the blocks both objects use";

    a.count = 2;
    // With count 2, block 2 keeps the 3.0 it was given.
    a.reset();
    EXPECT_EQ(a.blocks[0].get_float(0), 0.5f);
    EXPECT_EQ(a.blocks[2].get_float(0), 3.0f);

    a.count = 99;  // more than ten blocks cannot be in use
    a.reset();
    EXPECT_EQ(a.blocks[2].get_float(0), 0.5f);
}

// Slots 0 and 3 of panels and slot 9 of automation give three deletions. next has no panels, and
// its id is one more than the previous object's.
TEST(Pblocky, OwnsItsPanelsAndItsId) {
    int32_t deleted = 0;
    int32_t first_id = 0;
    {
        test_object_c object;
        first_id = object.id;
        object.panels[0] = new counted_panel_c(&deleted);
        object.panels[3] = new counted_panel_c(&deleted);
        object.automation[9] = new counted_panel_c(&deleted);
        test_object_c next;
        EXPECT_EQ(next.id, first_id + 1);
    }
    EXPECT_EQ(deleted, 3);
}

}  // namespace
