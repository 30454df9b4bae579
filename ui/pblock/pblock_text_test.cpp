/*
 * Checks the inic text form of blocks: key rules, the exact bytes written, tolerant loading, round
 * trips of every value kind, the longest text a value keeps, and whole-file saving and loading.
 * saved captures what save_inic writes as a string, and parsed_c turns text back into a root
 * group. create_every_kind builds a block with each kind of control and a custom map. Tests
 * outside a fixture reset test_custom_c::live themselves and check it after their blocks leave
 * scope.
 */
#include "ui/pblock/pblock_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/inic/inic_parser.h"
#include "testing/failing_save.h"
#include "testing/temp_folder.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pblock_testing.h"
#include "ui/pblock/pexplorer.h"

namespace {

// The optional written pointer receives save_inic's result, which is false when no value
// qualified.
std::string saved(const pblock_c& block, const char* indent, bool force, bool* written = nullptr) {
    return captured_file_output([&](std::FILE* file) {
        bool result = block.save_inic(file, indent, force);
        if (written) *written = result;
    });
}

// The root group of a parsed text; fails the test when it does not parse.
class parsed_c {
public:
    explicit parsed_c(const std::string& text) {
        // inic_parse returning 0 counts as success; on failure the text is printed with the error.
        int result = inic_parse(&root, nullptr, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()),
                                nullptr);
        EXPECT_EQ(result, 0) << text;
    }
    inic_group_c root;
};

// Every kind of control over every plain type, and a custom value.
void create_every_kind(pblock_c& block) {
    // A local explorer whose create_explorer returns null gives the pick-open and pick-save
    // controls a pexplorer_c to hold.
    static class : public pexplorer_c {
    public:
        win32_explorer_c* create_explorer() const override { return nullptr; }
    } explorer;
    // The names exercise the key rules: "Read-only", "Open/File" and "Save\File" become read_only,
    // open_file and save_file.
    block.create("every", "Every kind", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  PBLOCK_TAG_LABEL, "Texts",
                  0, "Edit", "", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1, PBLOCK_TAG_DEFAULT, "text",
                      PBLOCK_TAG_END,
                  1, "Read-only", "", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_TEXT, -1, PBLOCK_TAG_END,
                  2, "Folder", "", PDATA_STRING,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_PICK_FOLDER, -1, PBLOCK_CTRL_TEXT, -1, PBLOCK_TAG_END,
                  3, "Open/File", "", PDATA_STRING,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_PICK_OPEN, -1, PBLOCK_CTRL_TEXT, -1, &explorer, L"Open",
                      PBLOCK_TAG_END,
                  4, "Save\\File", "", PDATA_STRING,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_PICK_SAVE, -1, PBLOCK_CTRL_TEXT, -1, &explorer, L"Save",
                      PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  5, "Check", "", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_END,
                  6, "Combo", "", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3, "a", "b", "c", PBLOCK_TAG_END,
                  7, "Slider", "", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_RANGE, -100, 100, PBLOCK_TAG_END,
                  8, "Button", "", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_BUTTON, -1, PBLOCK_TAG_END,
                  9, "Spinner", "", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 1.0, PBLOCK_TAG_END,
                  10, "Float slider", "", PDATA_FLOAT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_END,
                  11, "Plain", "", PDATA_INT, PBLOCK_TAG_END,
                  12, "Map", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                      PBLOCK_TAG_CUSTOM, &test_custom, 0, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
}

TEST(PblockText, KeysAreLowerCaseWithSeparatorsTurnedIntoUnderscores) {
    const char* cases[][2] = {
        {"My Row-1.x", "my_row_1_x"}, {"Use water level", "use_water_level"}, {"Color0", "color0"},
        {"A/B\\C", "a_b_c"},          {"Refine", "refine"},                   {"", ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(pblock_key(c[0]).c_str(), c[1]) << c[0];
    // A null name is handled like the empty one.
    EXPECT_STREQ(pblock_key(nullptr).c_str(), "");
}

TEST(PblockText, WritesTheWorkedExampleByteForByte) {
    pblock_c block;
    create_displacement(block);
    block.set_int(1, 512);
    block.set_float(3, 2.5f);
    bool written = false;
    // Only refine and height differ from their defaults, so midpoint and the rest are left out,
    // while the custom map is written under its own name; the indent "\t" puts the group one tab
    // in and its statements two.
    EXPECT_EQ(saved(block, "\t", false, &written),
              "\tdisplacementDef\n"
              "\t{\n"
              "\t\tDisplace\n"
              "\t\t{\n"
              "\t\t\tlevel 2\n"
              "\t\t}\n"
              "\n"
              "\t\trefine 512\n"
              "\t\theight 2.50000\n"
              "\t}\n");
    EXPECT_TRUE(written);
}

TEST(PblockText, AllDefaultBlockWritesNothingUnlessForced) {
    pblock_c block;
    block.create("plain", "", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  0, "Count", "", PDATA_INT, PBLOCK_TAG_DEFAULT, -3, PBLOCK_TAG_END,
                  1, "Gain", "", PDATA_FLOAT, PBLOCK_TAG_DEFAULT, 1.0, PBLOCK_TAG_END,
                  2, "Label", "", PDATA_STRING, PBLOCK_TAG_DEFAULT, "Material", PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
    // written starts true, so the test sees save_inic set it to false.
    bool written = true;
    EXPECT_EQ(saved(block, "", false, &written), "");
    EXPECT_FALSE(written);
    // Forcing writes every value, defaults included, in definition order.
    EXPECT_EQ(saved(block, "", true), "plainDef\n{\n\tcount -3\n\tgain 1.00000\n\tlabel \"Material\"\n}\n");

    // "material" differs from the default "Material" only in case, and that is enough for it to be
    // written.
    block.set_text(2, "material");
    EXPECT_EQ(saved(block, "", false), "plainDef\n{\n\tlabel \"material\"\n}\n") << "texts compare with case";
}

TEST(PblockText, CustomValuesAreAlwaysWritten) {
    // Without a fixture the count is zeroed here, and the inner scope destroys the block before
    // the final check.
    test_custom_c::live = 0;
    {
        pblock_c block;
        create_displacement(block);
        EXPECT_EQ(saved(block, "", false), "displacementDef\n{\n\tDisplace\n\t{\n\t\tlevel 2\n\t}\n\n}\n");
    }
    EXPECT_EQ(test_custom_c::live, 0);
}

TEST(PblockText, LoadsTolerantlyAndNeverClamps) {
    pblock_c block;
    create_displacement(block);
    block.set_int(2, 55);  // no statement below: back to its default
    parsed_c text(
        "displacementDef\n{\n"
        "\tREFINE 64\n"
        "\trefine 128\n"
        "\tHeight 1\n"
        "\tuse_water_level 2.7\n"
        "\twater_level 5000 6\n"
        "\tdetails \"two\"\n"
        "\tscale 9\n"
        "\tunknown 3\n"
        "\tDisplace\n\t{\n\t\tlevel 7\n\t}\n"
        "}\n");
    // Keys match without case and the first statement wins, so REFINE 64 beats refine 128; 2.7
    // read into an int gives 2; the 6 after 5000 is ignored; a quoted text read into an int gives
    // 0; scale keeps 9, though limited_int turns it into 2; unknown is ignored.
    EXPECT_TRUE(block.load_inic(&text.root));
    EXPECT_EQ(block.get_int(1), 64) << "keys ignore case; the first statement counts";
    EXPECT_EQ(block.get_int(2), 0);
    EXPECT_EQ(block.get_float(3), 1.0f);
    EXPECT_EQ(block.get_int(4), 2) << "a float read into an int is truncated";
    EXPECT_EQ(block.get_float(5), 5000.0f) << "out of range stays as read";
    EXPECT_EQ(block.get_int(6), 0) << "a text read into an int";
    EXPECT_EQ(block.get_int(7), 9);
    EXPECT_EQ(block.limited_int(7), 2);
    EXPECT_EQ(test_level(block, 0), 7);
}

TEST(PblockText, MissingGroupsChangeNothing) {
    pblock_c block;
    create_displacement(block);
    block.set_int(1, 100);
    // A group with another name, a statement rather than a group under the expected name, and a
    // bare statement at the root all give false, and refine keeps 100.
    for (const char* source : {"otherDef\n{\nrefine 5\n}\n", "displacementDef 5\n", "refine 5\n"}) {
        parsed_c text(source);
        EXPECT_FALSE(block.load_inic(&text.root)) << source;
        EXPECT_EQ(block.get_int(1), 100) << source;
    }
    EXPECT_FALSE(block.load_inic(nullptr));
}

TEST(PblockText, TextValuesWithoutAQuotedTextTakeTheirDefault) {
    pblock_c block;
    create_every_kind(block);
    block.set_text(0, "changed");
    // "edit 5" gives the string value a statement without a quoted text, so it returns to its
    // default "text".
    parsed_c text("everyDef\n{\nedit 5\n}\n");
    block.load_inic(&text.root);
    EXPECT_STREQ(block.text(0), "text");
}

TEST(PblockText, EveryKindOfValueSurvivesARoundTrip) {
    test_custom_c::live = 0;
    {
        pblock_c block;
        create_every_kind(block);
        block.set_text(0, "with \"quotes\" and spaces");
        block.set_text(1, "");
        block.set_text(2, "C:\\maps\\wood");
        block.set_text(3, "a/b.png");
        block.set_text(4, "out.lxm");
        block.set_int(5, 1);
        block.set_int(6, 2);
        block.set_int(7, -250);
        block.set_int(8, 1);
        block.set_float(9, -0.125f);
        block.set_float(10, 123456.5f);
        block.set_int(11, INT32_MIN);
        static_cast<test_level_t*>(block.custom_data(12))->level = 42;

        // Saves a block with every value off its default, loads it into a fresh block and compares
        // the forced output of both; the test expects the double quotes in text 0 to come back as
        // underscores, INT32_MIN to survive %d, and -0.125 and 123456.5 to survive five-decimal
        // formatting.
        std::string text = saved(block, "", false);
        pblock_c loaded;
        create_every_kind(loaded);
        parsed_c tree(text);
        ASSERT_TRUE(loaded.load_inic(&tree.root)) << text;
        EXPECT_EQ(saved(loaded, "", true), saved(block, "", true));
        EXPECT_STREQ(loaded.text(0), "with _quotes_ and spaces");
        EXPECT_STREQ(loaded.text(1), "");
        EXPECT_STREQ(loaded.text(2), "C:\\maps\\wood");
        EXPECT_EQ(loaded.get_int(7), -250);
        EXPECT_EQ(loaded.get_float(9), -0.125f);
        EXPECT_EQ(loaded.get_float(10), 123456.5f);
        EXPECT_EQ(loaded.get_int(11), INT32_MIN);
        EXPECT_EQ(test_level(loaded, 12), 42);
    }
    EXPECT_EQ(test_custom_c::live, 0);
}

// A text value holds no more than the file form reads back: the longest
// text is saved whole and loads again; a longer one is refused when set
// and the value keeps its text. Numbers take any text.
TEST(PblockText, TheLongestTextAValueHoldsIsSavedWholeAndALongerOneIsRefused) {
    pblock_c block;
    create_every_kind(block);
    // A sequence of frames as long as a value holds, ending in a number.
    std::string longest;
    // Appends odd frame numbers with commas while six more characters still fit, more than any
    // entry added here takes, so the text cannot pass 1023.
    for (int32_t frame = 1; longest.size() + 6 <= 1023; frame += 2) longest += std::to_string(frame) + ",";
    // Pads with '9' to exactly 1023, so the text ends in a number.
    longest.append(1023 - longest.size(), '9');
    ASSERT_EQ(longest.size(), 1023u);
    ASSERT_TRUE(block.set_text(0, longest.c_str()));
    parsed_c tree(saved(block, "", false));
    pblock_c loaded;
    create_every_kind(loaded);
    ASSERT_TRUE(loaded.load_inic(&tree.root));
    EXPECT_EQ(loaded.text(0), longest);

    // One character more than the longest is refused, and the value keeps its previous text.
    EXPECT_FALSE(block.set_text(0, (longest + "1").c_str()));
    EXPECT_EQ(block.text(0), longest);
    EXPECT_FALSE(block.set_text(block.value_count(), "past the end"));
    // set_text on an int value succeeds even with 1500 characters.
    EXPECT_TRUE(block.set_text(7, std::string(1500, '7').c_str())) << "an int value converts any text";
}

class PblockTextFile : public temp_folder_test {};

TEST_F(PblockTextFile, SavesAndLoadsWholeFiles) {
    pblock_c block;
    create_displacement(block);
    block.set_int(1, 1024);
    ASSERT_TRUE(block.save_inic_file(at("block.txt").c_str(), false));

    pblock_c loaded;
    create_displacement(loaded);
    EXPECT_TRUE(loaded.load_inic_file(at("block.txt").c_str()));
    EXPECT_EQ(loaded.get_int(1), 1024);

    // A file that parses but has no displacementDef fails, as does an unclosed brace and a missing
    // file; none of these loads changes refine.
    EXPECT_FALSE(loaded.load_inic_file(write("other.txt", "otherDef\n{\nrefine 8\n}\n").c_str()));
    EXPECT_FALSE(loaded.load_inic_file(write("broken.txt", "displacementDef\n{\nrefine 8\n").c_str()));
    EXPECT_FALSE(loaded.load_inic_file(at("missing.txt").c_str()));
    EXPECT_EQ(loaded.get_int(1), 1024);
    // Saving into a folder that does not exist returns false.
    EXPECT_FALSE(block.save_inic_file(at("no/such/folder/block.txt").c_str(), false));
}

TEST_F(PblockTextFile, AnEmptyBlockLeavesAnEmptyFile) {
    pblock_c block;
    block.create("plain", "", nullptr, {PBLOCK_TAG_BEGIN, 0, "Count", "", PDATA_INT, PBLOCK_TAG_END, PBLOCK_TAG_END});
    write("plain.txt", "old content");
    // With every value at its default nothing is written, yet the save succeeds and replaces the
    // old content with an empty file.
    ASSERT_TRUE(block.save_inic_file(at("plain.txt").c_str(), false));
    EXPECT_EQ(read("plain.txt"), "");
}

TEST_F(PblockTextFile, AFailedSaveKeepsTheOldFile) {
    pblock_c block;
    create_displacement(block);
    block.set_int(1, 1024);
    const std::string path = at("block.txt");
    expect_failed_saves_keep_the_old_file(path, [&] { return block.save_inic_file(path.c_str(), true); });
}

}  // namespace
