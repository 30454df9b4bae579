/*
 * Checks the path functions against tables of inputs and expected texts: splitting and its
 * getters, rebuilding around a changed part, separator rewriting, flat names, folder comparison
 * and relative paths. Each table loop names its input on failure through SCOPED_TRACE or a
 * streamed message. Expected relative paths are turned to the running system's separators before
 * comparing, so one table serves every system. Cases that hang on letter case are split by _WIN32.
 */
#include "foundation/path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The copy leaves the case's input alone; returning through c_str cuts at the terminator
// path_to_separator wrote, since the string's own length still counts the dropped characters.
std::string rewritten(std::string text, char separator) {
    path_to_separator(text.data(), separator);
    return text.c_str();
}

}  // namespace

TEST(PathSplit, FollowsTheSplitRules) {
    struct case_t {
        const char *path, *drive, *directory, *title, *extension;
    };
    // Rows are path, drive, directory, title and extension; "1:/x" shows a digit before the colon
    // is no drive, so "1:" stays in the directory.
    const case_t cases[] = {
        {"c:\\img\\pic.png", "c:", "\\img\\", "pic", ".png"},
        {"scene.lvx", "", "", "scene", ".lvx"},
        {"a.b.c", "", "", "a.b", ".c"},
        {"dir.x/name", "", "dir.x/", "name", ""},
        {"\\\\server\\share\\a.txt", "", "\\\\server\\share\\", "a", ".txt"},
        {"C:", "C:", "", "", ""},
        {"c:rel.txt", "c:", "", "rel", ".txt"},
        {"/mixed\\seps/.hidden", "", "/mixed\\seps/", "", ".hidden"},
        {"1:/x", "", "1:/", "x", ""},  // a drive is a letter
        {"", "", "", "", ""},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.path);
        path_parts_t parts = path_split(c.path);
        EXPECT_STREQ(parts.drive.c_str(), c.drive);
        EXPECT_STREQ(parts.directory.c_str(), c.directory);
        EXPECT_STREQ(parts.title.c_str(), c.title);
        EXPECT_STREQ(parts.extension.c_str(), c.extension);
    }
}

TEST(PathSplit, GettersJoinTheirParts) {
    // Only the last dot starts the extension, so the title keeps "render.final".
    const char* path = "d:\\work\\render.final.tga";
    EXPECT_STREQ(path_get_drive(path).c_str(), "d:");
    EXPECT_STREQ(path_get_directory(path).c_str(), "d:\\work\\");
    EXPECT_STREQ(path_get_filename(path).c_str(), "render.final.tga");
    EXPECT_STREQ(path_get_title(path).c_str(), "render.final");
    EXPECT_STREQ(path_get_extension(path).c_str(), ".tga");
}

TEST(PathCompose, RebuildsAroundTheChangedPart) {
    EXPECT_STREQ(path_add_suffix("c:\\img\\pic.png", "_color").c_str(), "c:\\img\\pic_color.png");
    EXPECT_STREQ(path_switch_extension("scene.lvx", ".zip").c_str(), "scene.zip");
    // With no old extension the new one is simply appended.
    EXPECT_STREQ(path_switch_extension("c:\\a\\noext", ".txt").c_str(), "c:\\a\\noext.txt");
    EXPECT_STREQ(path_switch_filename("c:\\a\\b.txt", "c.bin").c_str(), "c:\\a\\c.bin");
    // With no directory the new file name is the whole result.
    EXPECT_STREQ(path_switch_filename("b.txt", "c.bin").c_str(), "c.bin");
}

TEST(PathCompose, PartsLongerThanTheOldBuffersSurvive) {
    // Parts of 300 and 400 characters show that split and composed texts have no fixed length
    // limit.
    std::string directory = "c:\\" + std::string(300, 'd') + "\\";
    std::string title(400, 't');
    std::string path = directory + title + ".png";
    EXPECT_EQ(std::string(path_add_suffix(path.c_str(), "_x").c_str()), directory + title + "_x.png");
    EXPECT_EQ(std::string(path_get_title(path.c_str()).c_str()), title);
}

TEST(PathSeparators, RunsCollapseExceptALeadingPair) {
    struct case_t {
        const char *in, *backslashed, *slashed;
    };
    // Rows are input, result with backslashes and result with slashes; a leading run keeps two, so
    // "\\\\\\x" gives "\\\\x" and a network root survives either rewrite, while runs elsewhere
    // become one.
    const case_t cases[] = {
        {"//server//share/a.txt", "\\\\server\\share\\a.txt", "//server/share/a.txt"},
        {"c:/a//b/", "c:\\a\\b\\", "c:/a/b/"},
        {"\\\\\\x", "\\\\x", "//x"},
        {"a\\/\\b", "a\\b", "a/b"},
        {"/", "\\", "/"},
        {"plain", "plain", "plain"},
        {"", "", ""},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(rewritten(c.in, '\\'), c.backslashed);
        EXPECT_EQ(rewritten(c.in, '/'), c.slashed);
    }
    // path_to_unix writes "/" whatever the running system.
    char unix_path[] = "c:\\a\\\\b\\";
    path_to_unix(unix_path);
    EXPECT_STREQ(unix_path, "c:/a/b/");
}

TEST(PathNames, MapToFlatLowerCaseNames) {
    // The whole text is mapped, drive and separators included, so the colon stays and the dot
    // before "png" becomes "_".
    char no_path[] = "C:\\My Maps/Wood-01.PNG";
    path_to_no_path(no_path);
    EXPECT_STREQ(no_path, "c:_my_maps_wood_01_png");

    struct case_t {
        const char *in, *out;
    };
    // Drive and directory are dropped and the extension keeps its case: "Bark.v2.Jpg" has the
    // title "Bark.v2", giving "bark_v2" and then ".Jpg".
    const case_t cases[] = {
        {"C:\\Maps\\My Wood-01.PNG", "my_wood_01.PNG"},
        {"/textures/Bark.v2.Jpg", "bark_v2.Jpg"},
        {"NoExtension", "noextension"},
        {"", ""},
    };
    for (const case_t& c : cases) {
        std::string text = c.in;
        path_to_clean_name(text.data());
        EXPECT_STREQ(text.c_str(), c.out) << c.in;
    }
}

// The path that reaches a file from a folder, separators of the running
// system: up to the part both share, then down; none across roots. Case
// counts as the system counts it.
TEST(PathRelative, ReachesTheFileFromTheFolder) {
    // Turns an expected text to the running system's separators, as path_relative does with its
    // result.
    const auto native = [](std::string path) {
        str_c text("%s", path.c_str());
        if (!text.empty()) path_to_active_os(text.data());
        return std::string(text.c_str());
    };
    // Rows are file, folder and expected text; "..", "." and doubled separators in either input
    // are resolved first, and for the network row server and share form the common part.
    struct case_t {
        const char *file, *folder, *expected;
    } cases[] = {
        {"C:\\work\\scene\\maps\\wood.png", "C:\\work\\scene\\", "maps\\wood.png"},
        {"C:\\work\\scene\\..\\shared\\refl.png", "C:\\work\\other", "..\\shared\\refl.png"},
        {"C:\\work\\scene\\maps\\wood.png", "C:\\elsewhere\\deep\\down", "..\\..\\..\\work\\scene\\maps\\wood.png"},
        {"c:/work/./maps//wood.png", "C:\\work\\maps\\.\\", "wood.png"},
        {"/home/me/scene/maps/wood.png", "/home/you/", "../me/scene/maps/wood.png"},
        {"\\\\server\\share\\maps\\wood.png", "\\\\server\\share\\scenes", "..\\maps\\wood.png"},
        {"scene/maps/wood.png", "other", "../scene/maps/wood.png"},
    };
    for (const case_t& c : cases) {
        // out starts non-empty, so a refused call can be seen to leave it as it was.
        str_c out("untouched");
        EXPECT_TRUE(path_relative(c.file, c.folder, out)) << c.file << " from " << c.folder;
        EXPECT_EQ(out.c_str(), native(c.expected)) << c.file << " from " << c.folder;
    }
    // Refused: another drive, another server, another share, an absolute file from a relative
    // folder, and a folder that climbs above its start.
    const case_t refused[] = {
        {"D:\\maps\\wood.png", "C:\\work", ""},
        {"\\\\server\\share\\wood.png", "\\\\other\\share\\scenes", ""},
        {"\\\\server\\share\\wood.png", "\\\\server\\other", ""},
        {"/home/wood.png", "relative/folder", ""},
        {"maps/wood.png", "../up", ""},
    };
    for (const case_t& c : refused) {
        str_c out("untouched");
        EXPECT_FALSE(path_relative(c.file, c.folder, out)) << c.file << " from " << c.folder;
        EXPECT_STREQ(out.c_str(), "untouched");
    }
#ifdef _WIN32
    // Names compare without case on Windows, so differently cased folders still share their names.
    str_c out;
    EXPECT_TRUE(path_relative("C:\\Work\\Scene\\maps\\wood.png", "c:\\work\\scene", out));
    EXPECT_STREQ(out.c_str(), "maps\\wood.png");
#endif
}

// Trailing separators, "." and "name/.." make no difference, but an absolute and a relative path
// never match, and letter case is ignored only on Windows.
TEST(PathRelative, SameFolderByItsTextAlone) {
    EXPECT_TRUE(path_same_folder("C:\\work\\scene\\", "c:/work//scene"));
    EXPECT_TRUE(path_same_folder("/home/me/./scene/../scene/", "/home/me/scene"));
    EXPECT_FALSE(path_same_folder("/home/me/scene", "/home/me/scene/maps"));
    EXPECT_FALSE(path_same_folder("/home/me/scene", "home/me/scene"));
    EXPECT_FALSE(path_same_folder("C:\\work", "D:\\work"));
#ifdef _WIN32
    EXPECT_TRUE(path_same_folder("C:\\Work\\Scene", "c:\\work\\scene"));
#else
    EXPECT_FALSE(path_same_folder("/home/Me", "/home/me"));
#endif
}
