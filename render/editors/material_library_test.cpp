/*
 * Checks that material_library_path lower-cases the alias, turns blanks, dashes, dots and slashes
 * into underscores, and returns both that name and the joined .lxm path.
 */
#include "render/editors/material_library.h"

#include <gtest/gtest.h>

#include "render/material/material.h"

namespace {

TEST(material_library_path, lower_cases_the_alias_and_turns_separators_into_underscores) {
    struct case_t {
        const char* alias;
        const char* name;
    } cases[] = {
        {"My Mat-1.x", "my_mat_1_x"},
        {"a/b\\c", "a_b_c"},
        {"Plain", "plain"},
    };
    for (const case_t& c : cases) {
        // Each case gets a fresh material, so one alias never carries into the next.
        material_c material;
        material.blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_ALIAS, c.alias);
        str_c name;
        const str_c path = material_library_path("C:\\lib\\wood", material, &name);
        EXPECT_STREQ(name.c_str(), c.name);
        EXPECT_EQ(std::string(path.c_str()), std::string("C:\\lib\\wood\\") + c.name + ".lxm") << c.alias;
    }
}

}  // namespace
