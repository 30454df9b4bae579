#include "app/dialog_start.h"

#include <gtest/gtest.h>

#include <string>

// Each kind starts in the scene's folder until a file is chosen in it with
// a scene of that folder open; a scene from elsewhere starts again.
TEST(DialogStart, the_scenes_folder_until_a_file_is_chosen_in_that_kind_for_its_folder) {
    lx_dialog_start_c start;
    const auto folder = [&](const char* section, const char* scene) {
        return std::string(start.folder(section, scene).c_str());
    };
    const char* a = "d:\\work\\a\\scene.lvx";
    EXPECT_EQ(folder("dsi", a), "d:\\work\\a\\");
    EXPECT_EQ(folder("dsi", ""), "") << "without a scene: the remembered folder";

    start.chosen("dsi", a);
    EXPECT_EQ(folder("dsi", a), "") << "where the user last was";
    EXPECT_EQ(folder("output", a), "d:\\work\\a\\") << "another kind";
    EXPECT_EQ(folder("dsi", "d:\\work\\a\\other.lvx"), "") << "another scene of the same folder";

    const char* b = "e:\\b\\scene.lvx";
    EXPECT_EQ(folder("dsi", b), "e:\\b\\");
    start.chosen("dsi", b);
    EXPECT_EQ(folder("dsi", b), "");
    EXPECT_EQ(folder("dsi", a), "d:\\work\\a\\") << "back in the first folder: its scene's folder again";
}
