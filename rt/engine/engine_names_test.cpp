/*
 * Checks a sample of names and tags, then that one past each table's end and a negative value give
 * null. The display tables hold three entries, so their first invalid value is 3 rather than 5.
 */
#include "rt/engine/engine_names.h"

#include <gtest/gtest.h>


namespace {

TEST(EngineNames, NamesAndTagsOfEachChoice) {
    EXPECT_STREQ(engine_tag_spec(2), "MedSpec");
    EXPECT_STREQ(engine_str_spec(4), "Very High");
    EXPECT_STREQ(engine_str_hal(4), "RT RayTracer");
    EXPECT_STREQ(engine_tag_hal(1), "DX9c");
    EXPECT_STREQ(engine_str_hal(2), "DirectX 10 (Windows only)");
    EXPECT_STREQ(engine_str_msaa(1), "MSAA 2x");
    EXPECT_STREQ(engine_tag_msaa(4), "MSAA8x");
    EXPECT_STREQ(engine_str_display(1), "Passive stereo");
    EXPECT_STREQ(engine_tag_display(2), "AST");
}

TEST(EngineNames, ValuesOutsideATableHaveNoName) {
    for (auto name : {engine_str_hal, engine_tag_hal, engine_str_spec, engine_tag_spec, engine_str_msaa,
                      engine_tag_msaa})
        EXPECT_EQ(name(5), nullptr);
    EXPECT_EQ(engine_tag_display(3), nullptr);
    EXPECT_EQ(engine_str_hal(-1), nullptr);
}

}  // namespace
