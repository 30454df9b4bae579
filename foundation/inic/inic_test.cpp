/*
 * Tests inic_c, which reads text from a path or an in-memory vfile_c into a tree and saves that
 * tree back to text. The tree's root answers get_int, get_group and count lookups. The
 * temp_folder_test fixture supplies write, read, at and the root and start folders, and
 * trace_lines_c collects the error and warning lines a load reports. Cases cover line ends, memory
 * files, messages with file and line, includes resolved beside their includer, the refuse policy,
 * include caps, save round trips and spaced output.
 */
#include "foundation/inic/inic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "testing/failing_save.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace fs = std::filesystem;

namespace {

using Inic = temp_folder_test;

TEST_F(Inic, LoadsFilesWithEitherLineEnd) {
    const char* const texts[] = {
        "LXMVersion 256\nmaterialDef\n{\n\ttype layered\n\tscale 0.5\n}\n",
        "LXMVersion 256\r\nmaterialDef\r\n{\r\n\ttype layered\r\n\tscale 0.5\r\n}\r\n",
    };
    for (const char* text : texts) {
        write("m.lxm", text);
        inic_c tree;
        ASSERT_TRUE(tree.load(at("m.lxm").c_str()));
        // The lookup passes "lxmversion" while the text says "LXMVersion", so the test expects
        // names to match regardless of case.
        EXPECT_EQ(tree.root.get_int("lxmversion", 0), 256);
        const inic_group_c* material = tree.root.get_group("materialDef", 0);
        ASSERT_NE(material, nullptr);
        EXPECT_STREQ(material->get_identifier("type", nullptr), "layered");
        EXPECT_FLOAT_EQ(material->get_float("scale", 0), 0.5f);
    }
}

TEST_F(Inic, LoadsFromMemoryFiles) {
    // Passing strlen - 1 leaves the 6 bytes "a 1\nb ", so b has no value and the load is expected
    // to fail.
    const char* text = "a 1\nb 2";  // the memory file ends before the last line end
    vfile_c file;
    file.create("mem.inic", int32_t(std::strlen(text) - 1), reinterpret_cast<uint8_t*>(const_cast<char*>(text)), 0644);
    // Marked as not owning its buffer, since the bytes belong to a string literal.
    file.owns_buffer = false;
    inic_c partial;
    EXPECT_FALSE(partial.load(file));

    vfile_c whole;
    // Exactly 8 bytes, the whole text including its final line feed; the file has no name.
    whole.create(nullptr, 8, reinterpret_cast<uint8_t*>(const_cast<char*>("a 1\nb 2\n")), 0644);
    whole.owns_buffer = false;
    inic_c tree;
    EXPECT_TRUE(tree.load(whole));
    EXPECT_EQ(tree.root.get_int("b", 0), 2);
    // Loading into the same tree adds the statements again rather than replacing them, so a is
    // found twice.
    EXPECT_TRUE(tree.load(whole));  // a second load appends
    EXPECT_EQ(tree.root.count("a"), 2);
}

TEST_F(Inic, ReportsUnreadableFilesAndFaultsWithFileAndLine) {
    trace_lines_c trace;
    inic_c missing;
    EXPECT_FALSE(missing.load(at("none.inic").c_str(), &trace));
    EXPECT_EQ(trace.text(), "error: cannot read \"" + at("none.inic") + "\": the file does not exist\n");
    // A folder under a file name gets its own message, not the missing-file one.
    std::filesystem::create_directories(root / "folder.inic");
    trace_lines_c folder;
    EXPECT_FALSE(missing.load(at("folder.inic").c_str(), &folder));
    EXPECT_EQ(folder.text(), "error: cannot read \"" + at("folder.inic") + "\": it is a folder\n");

    write("bad.inic", "a 1\nb {}\n");
    trace.lines.clear();
    inic_c bad;
    EXPECT_FALSE(bad.load(at("bad.inic").c_str(), &trace));
    EXPECT_EQ(trace.text(), "error: " + at("bad.inic") + ", line 2: syntax error at \"}\"\n");
    EXPECT_EQ(trace.error_count, 2);

    write("long.inic", "a 1\n\n\nname \"" + std::string(5000, 'x') + "\"\n");
    trace.lines.clear();
    inic_c long_string;
    EXPECT_FALSE(long_string.load(at("long.inic").c_str(), &trace));
    EXPECT_EQ(trace.text(), "error: " + at("long.inic") + ", line 4: a string longer than 1023 characters\n");
}

TEST_F(Inic, IncludesResolveBesideTheIncludingFile) {
    write("scene/main.inic", "first 1\ngroupDef\n{\n#include \"parts/inner.inic\"\nafter 3\n}\nlast 4\n");
    write("scene/parts/inner.inic", "inner 2\n#include \"deeper.inic\"\n");
    write("scene/parts/deeper.inic", "deeper 5\n");
    // With the current directory set to root below, this file would be found if the directive were
    // resolved against the current directory instead of scene.
    write("parts/inner.inic", "wrong 1\n");  // beside the current directory, never read

    fs::current_path(root);
    inic_c tree;
    ASSERT_TRUE(tree.load(at("scene/main.inic").c_str()));
    fs::current_path(start);
    const inic_group_c* group = tree.root.get_group("groupDef", 0);
    ASSERT_NE(group, nullptr);
    // The included statements land in the group that was open at the directive.
    EXPECT_EQ(group->get_int("inner", 0), 2);
    // deeper.inic is named without a folder inside parts/inner.inic and is found in scene/parts,
    // beside that includer.
    EXPECT_EQ(group->get_int("deeper", 0), 5);
    EXPECT_EQ(group->get_int("after", 0), 3);
    EXPECT_EQ(group->count("wrong"), 0);
    EXPECT_EQ(tree.root.get_int("last", 0), 4);
    EXPECT_EQ(tree.root.count("inner"), 0);
}

TEST_F(Inic, IncludedTokensContinueTheIncludingText) {
    // The included text may close what the includer opened.
    write("open.inic", "recDef\n{\n#include \"close.inic\"\nafter 2\n");
    // The brace here closes recDef, so "after" in the includer lands in the root.
    write("close.inic", "inside 1\n}\n");
    inic_c tree;
    ASSERT_TRUE(tree.load(at("open.inic").c_str()));
    EXPECT_EQ(tree.root.get_group("recDef", 0)->get_int("inside", 0), 1);
    EXPECT_EQ(tree.root.get_int("after", 0), 2);
}

TEST_F(Inic, AMissingIncludeIsIgnoredWithAWarning) {
    write("main.inic", "a 1\n#include \"gone.inic\"\nb 2\n");
    trace_lines_c trace;
    inic_c tree;
    EXPECT_TRUE(tree.load(at("main.inic").c_str(), &trace));
    EXPECT_EQ(tree.root.get_int("b", 0), 2);
    // The warning names the missing file by its path beside main.inic, and the load still
    // succeeds, with b read after the directive.
    EXPECT_EQ(trace.text(),
              "warning: " + at("main.inic") + ", line 2: cannot read included file \"" + at("gone.inic") + "\"\n");
}

TEST_F(Inic, ATextThatMustStandAloneRefusesEveryInclude) {
    write("part.inic", "secret 1\n");
    const std::string text = "a 1\n#include \"" + at("part.inic") + "\"\nb 2\n";
    vfile_c file;
    file.create("scene.wrl", int32_t(text.size()), reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), 0644);
    file.owns_buffer = false;
    inic_c following;
    ASSERT_TRUE(following.load(file));
    EXPECT_EQ(following.root.get_int("secret", 0), 1);

    trace_lines_c trace;
    inic_c alone;
    // INIC_INCLUDES_REFUSE makes the load fail at the directive, and none of the included
    // statements are added.
    EXPECT_FALSE(alone.load(file, &trace, INIC_INCLUDES_REFUSE));
    EXPECT_EQ(alone.root.count("secret"), 0);
    EXPECT_EQ(trace.text(), "error: scene.wrl, line 2: this text may not include other files\n");
}

TEST_F(Inic, IncludeCyclesAndDepthEndWithAnError) {
    struct cycle_case_t {
        const char* label;
        const char* file;
        std::string message;
    };
    write("self.inic", "a 1\n#include \"self.inic\"\n");
    write("one.inic", "#include \"sub/two.inic\"\n");
    write("sub/two.inic", "#include \"../one.inic\"\n");
    // Forty chained files, each naming the next. The chain runs deeper than the limit, so the
    // missing chain40.inic is never reached.
    for (int i = 0; i < 40; ++i) {
        char name[32], text[64];
        std::snprintf(name, sizeof name, "chain%d.inic", i);
        std::snprintf(text, sizeof text, "c%d 1\n#include \"chain%d.inic\"\n", i, i + 1);
        write(name, text);
    }
    // chain0.inic is the loaded file, so chain16.inic is the sixteenth file included, and its
    // directive would add a seventeenth.
    const cycle_case_t cases[] = {
        {"self include", "self.inic", "self.inic, line 2: \"self.inic\" includes itself"},
        {"two files", "one.inic", "sub/two.inic, line 1: include cycle: \"../one.inic\" is already being read"},
        {"too deep", "chain0.inic", "chain16.inic, line 2: includes nest deeper than 16 files"},
    };
    for (const cycle_case_t& c : cases) {
        trace_lines_c trace;
        inic_c tree;
        EXPECT_FALSE(tree.load(at(c.file).c_str(), &trace)) << c.label;
        // at("") gives the temp folder prefix that each message's file name follows.
        EXPECT_EQ(trace.text(), "error: " + at("") + c.message + "\n") << c.label;
    }
}

TEST_F(Inic, IncludedFilesAndBytesAreCappedPerParse) {
    // Each file includes the next four times: 1365 inclusions in all.
    for (int i = 0; i < 6; ++i) {
        // Each fanN file sets nN; for N below 5 it also includes fanN+1 four times, and fan5
        // includes nothing.
        std::string text = std::string("n") + std::to_string(i) + " 1\n";
        if (i < 5)
            for (int k = 0; k < 4; ++k) text += std::string("#include \"fan") + std::to_string(i + 1) + ".inic\"\n";
        write(std::string("fan") + std::to_string(i) + ".inic", text);
    }
    // The second file would fit alone, but not after the first; it is
    // measured before it is read.
    write("small.inic", "small 1\n" + std::string(1024, '\n'));
    write("big.inic", std::string((16 << 20) - 512, ' '));
    write("pair.inic", "#include \"small.inic\"\n#include \"big.inic\"\nafter 1\n");
    struct cap_case_t {
        const char* file;
        std::string message;
    };
    const cap_case_t cases[] = {
        // fan1 holds the 1st inclusion, three whole fan2 trees of 85 the
        // next 255, and its fourth directive would be the 257th.
        {"fan0.inic", "fan1.inic, line 5: more than 256 included files"},
        {"pair.inic", "pair.inic, line 2: more than 16777216 bytes of included text"},
    };
    for (const cap_case_t& c : cases) {
        trace_lines_c trace;
        inic_c tree;
        EXPECT_FALSE(tree.load(at(c.file).c_str(), &trace)) << c.file;
        EXPECT_EQ(trace.text(), "error: " + at("") + c.message + "\n") << c.file;
    }
}

TEST_F(Inic, SavedTreesReadBackTheSame) {
    // Floats are given with six decimals and strings in quotes, because the saved text must equal
    // this input byte for byte.
    const char* text =
        "LVXVersion 256\n"
        "\"console line\"\n"
        "sceneDef\n{\n\twidth 640\n\tratio 1.500000\n\tname \"a b\"\n\tpos -1,0.250000,3\n"
        "\tinnerDef\n\t{\n\t\tkind layered\n\t}\n}\n";
    write("in.inic", text);
    inic_c tree;
    ASSERT_TRUE(tree.load(at("in.inic").c_str()));
    ASSERT_TRUE(tree.save(at("out.inic").c_str()));
    std::string saved = read("out.inic");
    std::string expected = text;
#ifdef _WIN32
    // On Windows the saved file has "\r\n" line ends. Each insert puts "\r" before a line feed,
    // and i += 2 steps past both.
    for (size_t i = 0; (i = expected.find('\n', i)) != std::string::npos; i += 2) expected.insert(i, 1, '\r');
#endif
    EXPECT_EQ(saved, expected);

    inic_c again;
    ASSERT_TRUE(again.load(at("out.inic").c_str()));
    ASSERT_TRUE(again.save(at("again.inic").c_str()));
    EXPECT_EQ(read("again.inic"), saved);
    const inic_group_c* scene = again.root.get_group("sceneDef", 0);
    ASSERT_NE(scene, nullptr);
    EXPECT_FLOAT_EQ(scene->get_float("ratio", 0), 1.5f);
    EXPECT_STREQ(scene->get_string("name", nullptr), "a b");
}

TEST_F(Inic, SpacedSavesLeaveAnEmptyLineAfterEachStatement) {
    inic_c tree;
    ASSERT_TRUE(tree.load(write("in.inic", "a 1\nrecDef\n{\n\tb \"x\"\n}\n").c_str()));
    ASSERT_TRUE(tree.save(at("spaced.inic").c_str(), true));
    // without_cr drops carriage returns so the check holds on every platform. Only top-level
    // statements get the extra empty line, not b inside the group.
    EXPECT_EQ(without_cr(read("spaced.inic")), "a 1\n\nrecDef\n{\n\tb \"x\"\n}\n\n");
}

TEST_F(Inic, SaveReportsAFileItCannotCreate) {
    inic_c tree;
    EXPECT_FALSE(tree.save(at("no/such/folder/out.inic").c_str()));
}

}  // namespace

TEST_F(Inic, AFailedSaveKeepsTheOldFile) {
    inic_c text;
    ASSERT_TRUE(text.load(write("a.ini", "sceneDef\n{\n\tsize 4\n\tname \"room\"\n}\n").c_str()));
    const std::string path = at("b.ini");
    // The helper receives the target path and a lambda that saves the loaded tree there with
    // spacing on.
    expect_failed_saves_keep_the_old_file(path, [&] { return text.save(path.c_str(), true); });
}
