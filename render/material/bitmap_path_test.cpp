/*
 * Checks the path functions against results written with either slash, which native turns into the
 * running system's separators.
 */
#include "render/material/bitmap_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The path with the running system's separators.
std::string native(std::string path) {
#ifdef _WIN32
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    for (char& c : path)
        if (c == '\\' || c == '/') c = separator;
    return path;
}

}  // namespace

TEST(BitmapPath, ExpandsRelativePathsAgainstTheFolder) {
    // The second case shows separators at both sides of the join and a doubled one collapsing into
    // one. The fourth shows percent signs copied as they stand.
    struct case_t {
        const char* folder;
        const char* path;
        std::string expected;
    } cases[] = {
        {"C:\\scenes", "maps\\wood.jpg", native("C:\\scenes\\maps\\wood.jpg")},
        {"C:\\scenes\\", "\\maps//wood.jpg", native("C:\\scenes\\maps\\wood.jpg")},
        {"/home/me/mats", "maps/wood.jpg", native("/home/me/mats/maps/wood.jpg")},
        {"C:\\scenes", "..\\%s%n %d.png", native("C:\\scenes\\..\\%s%n %d.png")},
        {"", "maps\\wood.jpg", native("maps\\wood.jpg")},
    };
    for (const case_t& c : cases) {
        str_c out;
        EXPECT_TRUE(bitmap_expand_path(c.path, c.folder, out)) << c.path;
        EXPECT_EQ(out.c_str(), c.expected) << c.path;
    }
}

TEST(BitmapPath, LeavesAbsoluteAndEmptyPathsAlone) {
    // "d:wood.jpg" counts as absolute because it has a drive, even with no separator.
    for (const char* path : {"D:\\wood.jpg", "d:wood.jpg", "\\\\server\\share\\wood.jpg", "/home/wood.jpg", ""}) {
        str_c out("untouched");
        EXPECT_FALSE(bitmap_expand_path(path, "C:\\scenes", out)) << path;
        EXPECT_STREQ(out.c_str(), "untouched");
    }
}

// A relative path read from one folder, rewritten for another: the way
// there where the two share a root, the file itself where they do not; the
// same folder, an absolute path, an empty one and a path of no folder stay.
TEST(BitmapPath, RebasedPathsNameTheSameFileFromTheNewFolder) {
    // The second case climbs above the from folder with "..". The third crosses drives, so only
    // the full file remains. The fourth names the same folder in other case and separators, so it
    // comes back exactly as written.
    struct case_t {
        const char *path, *from, *to;
        std::string expected;
    } cases[] = {
        {"maps\\wood.jpg", "C:\\scenes\\a", "C:\\scenes\\b", native("..\\a\\maps\\wood.jpg")},
        {"..\\shared\\sky.hdr", "C:\\scenes\\a\\", "C:\\", native("scenes\\shared\\sky.hdr")},
        {"maps\\wood.jpg", "C:\\scenes\\a", "D:\\b", native("C:\\scenes\\a\\maps\\wood.jpg")},
        {"a\\..\\maps/wood.jpg", "C:\\scenes\\a\\", "c:/scenes//a", "a\\..\\maps/wood.jpg"},
        {"D:\\wood.jpg", "C:\\scenes", "C:\\other", "D:\\wood.jpg"},
        {"maps\\wood.jpg", "", "C:\\other", "maps\\wood.jpg"},
        {"", "C:\\scenes", "C:\\other", ""},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(bitmap_rebased_path(c.path, c.from, c.to).c_str(), c.expected) << c.path << " to " << c.to;
}

TEST(BitmapPath, ArchiveNamesAreCleanedFileNamesUnderMaps) {
    // Spaces, hyphens and dots before the extension become underscores, and letters are lowered; a
    // percent sign is kept, and an empty path gives just "maps/".
    EXPECT_STREQ(bitmap_archive_path("C:\\My Maps\\Oak-Bark.Old.jpg").c_str(), "maps/oak_bark_old.jpg");
    EXPECT_STREQ(bitmap_archive_path("textures/Wood").c_str(), "maps/wood");
    EXPECT_STREQ(bitmap_archive_path("C:\\a\\100%s.png").c_str(), "maps/100%s.png");
    EXPECT_STREQ(bitmap_archive_path("").c_str(), "maps/");
}
