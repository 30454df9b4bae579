/*
 * Checks the BRDF permutation tables: the names at both ends of the table, one worked permutation
 * with its index and defines, that index and permutation invert each other over all 128 entries in
 * the order nested build loops visit them, the order of the defines, and the roughness thresholds
 * with and without a roughness map.
 */
#include "rt/engine/shader_set.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ShaderSet, TablesRunFromMirrorWithoutMapsToDiffuseWithEveryMap) {
    EXPECT_EQ(brdf_shader_name(brdf_permutation(0), false), "ozm_brdfD_000000");
    // The last index, 127, is 3 x 32 + 31: diffuse with all five maps.
    EXPECT_EQ(brdf_shader_name(brdf_permutation(brdf_table_size - 1), true), "ozm_brdfI_311111");
    // ozm_brdfI_101011: glossy with the roughness, displacement and radiance maps.
    brdf_permutation_t p;
    p.kind = brdf_glossy;
    p.rough_map = p.disp_map = p.radmap = 1;
    // 32 for glossy, plus 8, 2 and 1 for the roughness, displacement and radiance bits.
    EXPECT_EQ(brdf_index(p), 43);
    EXPECT_EQ(brdf_shader_name(p, true), "ozm_brdfI_101011");
    EXPECT_EQ(brdf_defines(p), "#define GLOSSY\n#define ROUGHMAP\n#define DISPMAP\n#define RADMAP\n");
}

TEST(ShaderSet, EveryIndexNamesItsOwnPermutationInBuildOrder) {
    // The build's nested loops (kind, then weight .. radmap, the last
    // fastest) give the table in index order; 256 distinct names in all.
    std::set<std::string> names;
    // The counter advances with the innermost loop, so it names the index each permutation should
    // get and ends at 128.
    int32_t expected = 0;
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t w = 0; w < 2; ++w)
            for (int32_t r = 0; r < 2; ++r)
                for (int32_t b = 0; b < 2; ++b)
                    for (int32_t d = 0; d < 2; ++d)
                        for (int32_t m = 0; m < 2; ++m, ++expected) {
                            const brdf_permutation_t p{k, w, r, b, d, m};
                            ASSERT_EQ(brdf_index(p), expected);
                            const brdf_permutation_t back = brdf_permutation(expected);
                            EXPECT_EQ(brdf_index(back), expected);
                            // The six digits of the expected name, built by hand and ended by a
                            // terminating zero.
                            char digits[8] = {char('0' + k), char('0' + w), char('0' + r), char('0' + b),
                                              char('0' + d), char('0' + m), 0};
                            EXPECT_EQ(brdf_shader_name(p, false), std::string("ozm_brdfD_") + digits);
                            names.insert(brdf_shader_name(p, false));
                            names.insert(brdf_shader_name(p, true));
                        }
    EXPECT_EQ(expected, brdf_table_size);
    EXPECT_EQ(names.size(), 256u);
}

TEST(ShaderSet, DefinesFollowTheKindThenTheBitsInDigitOrder) {
    EXPECT_EQ(brdf_defines(brdf_permutation(0)), "#define MIRROR\n");
    // 2 x 32 = 64 is aniso with no bits set, so only its kind define appears.
    EXPECT_EQ(brdf_defines(brdf_permutation(2 * 32)), "#define ANISO\n");
    EXPECT_EQ(brdf_defines(brdf_permutation(3 * 32 + 31)),
              "#define DIFFUSE\n#define WEIGHTMAP\n#define ROUGHMAP\n#define BUMPMAP\n#define DISPMAP\n#define RADMAP\n");
    // 32 + 4 = 36 is glossy with just the bump bit.
    EXPECT_EQ(brdf_defines(brdf_permutation(32 + 4)), "#define GLOSSY\n#define BUMPMAP\n");
}

TEST(ShaderSet, RoughnessPicksTheKindAndARoughnessMapForcesGlossyAtFifty) {
    struct row_t {
        float roughness;
        int32_t kind;
    };
    // The rows sit on each side of the 0.001 and 99.999 thresholds, with 100 the first diffuse
    // value.
    const row_t rows[] = {{0.0f, brdf_mirror},   {0.0009f, brdf_mirror},  {0.001f, brdf_glossy},
                          {50.0f, brdf_glossy},  {99.999f, brdf_glossy},  {100.0f, brdf_diffuse}};
    for (const row_t& row : rows) {
        EXPECT_EQ(brdf_kind_for_roughness(row.roughness), row.kind) << row.roughness;
        const brdf_layer_roughness_t plain = brdf_layer_roughness(false, row.roughness);
        EXPECT_EQ(plain.kind, row.kind);
        EXPECT_EQ(plain.rough_map, 0);
        EXPECT_EQ(plain.roughness, row.roughness);
        // A roughness map forces glossy at 50 for every row, even at 0 and 100.
        const brdf_layer_roughness_t mapped = brdf_layer_roughness(true, row.roughness);
        EXPECT_EQ(mapped.kind, brdf_glossy);
        EXPECT_EQ(mapped.rough_map, 1);
        EXPECT_EQ(mapped.roughness, 50.0f);
    }
}

}  // namespace
