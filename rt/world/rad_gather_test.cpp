#include "rt/world/rad_gather.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/image/img.h"
#include "foundation/image/img_format.h"
#include "rt/world/rad_filter.h"

namespace {

constexpr int32_t n = 16;

rad_spot_c spot(int32_t x, int32_t y, float weight, float r, float g, float b) {
    return {nullptr, 0, x + n * y, weight, 0, 0, {r, g, b}};
}

void texel(const img_c& map, int32_t x, int32_t y, float rgb[3]) {
    std::memcpy(rgb, map.buf() + size_t(x + n * y) * 3 * sizeof(float), 3 * sizeof(float));
}

TEST(RadGather, WeightedMeanThenSpreadFourTexels) {
    img_c map(n, n, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
    tvector_c<rad_spot_c> frags(8);
    frags.add(spot(0, 0, 9, 1, 1, 1));  // left out by the range
    frags.add(spot(5, 5, 1, 1, 0.5f, 0));
    frags.add(spot(5, 5, 3, 0, 0.5f, 1));
    frags.add(spot(9, 9, 9, 1, 1, 1));  // left out by the range
    rad_gather_frags(map, frags, 1, 3);
    float rgb[3];
    texel(map, 5, 5, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 0.25f);  // (1 x 1 + 0 x 3) / 4
    EXPECT_FLOAT_EQ(rgb[1], 0.5f);
    EXPECT_FLOAT_EQ(rgb[2], 0.75f);
    // The one covered texel spreads by one texel per dilation, four in all.
    texel(map, 9, 5, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 0.25f);
    texel(map, 1, 1, rgb);
    EXPECT_FLOAT_EQ(rgb[2], 0.75f);
    texel(map, 10, 5, rgb);
    EXPECT_EQ(rgb[0], 0.0f);
    texel(map, 0, 0, rgb);
    EXPECT_EQ(rgb[2], 0.0f);
}

TEST(RadGather, RangesAndMapsOutsideTheRules) {
    tvector_c<rad_spot_c> frags(8);
    frags.add(spot(1, 1, 1, 1, 1, 1));
    frags.add({nullptr, 0, n * n, 1, 0, 0, {1, 1, 1}});  // past the last texel
    img_c map(n, n, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
    rad_gather_frags(map, frags, -5, 50);
    float rgb[3];
    texel(map, 1, 1, rgb);
    EXPECT_EQ(rgb[0], 1.0f);
    img_c bytes(n, n, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);  // 3 bytes a texel: left alone
    rad_gather_frags(bytes, frags, 0, 2);
    EXPECT_EQ(bytes.pixel_at(1, 1)[0], 0);
}

TEST(RadFilter, SmoothWeighsCoveredNeighbours) {
    // A 3 x 3 map: the centre 1, its right neighbour 4, its lower-right
    // corner 7, the rest uncovered.
    rad_planes_t p{std::vector<float>(9), std::vector<float>(9), std::vector<float>(9), std::vector<float>(9)};
    p.r[4] = 1, p.w[4] = 1;
    p.r[5] = 4, p.w[5] = 1;
    p.r[8] = 7, p.w[8] = 0.6f;
    p.r[0] = 100, p.w[0] = 0.4f;  // below half: black after smoothing
    rad_smooth(p, 3);
    EXPECT_FLOAT_EQ(p.r[4], (4 * 1 + 2 * 4 + 1 * 7) / 7.0f);
    EXPECT_FLOAT_EQ(p.r[5], (2 * 1 + 4 * 4 + 2 * 7) / 8.0f);
    EXPECT_FLOAT_EQ(p.r[8], (1 * 1 + 2 * 4 + 4 * 7) / 7.0f);
    EXPECT_EQ(p.w[8], 1.0f);
    EXPECT_EQ(p.r[0], 0.0f);
    EXPECT_EQ(p.w[0], 0.0f);

    // Dilation reads the planes from before the pass: the centre counts
    // as covered for its neighbours though it is dilated itself.
    rad_planes_t d{std::vector<float>(9), std::vector<float>(9), std::vector<float>(9), std::vector<float>(9)};
    d.r[1] = 3, d.w[1] = 1;  // top middle
    d.r[3] = 6, d.w[3] = 1;  // middle left
    d.r[4] = 9, d.w[4] = 0.5f;
    rad_dilate(d, 3);
    EXPECT_FLOAT_EQ(d.r[0], (2 * 3 + 2 * 6 + 1 * 9) / 5.0f);
    EXPECT_FLOAT_EQ(d.r[4], (2 * 3 + 2 * 6) / 4.0f);
    EXPECT_EQ(d.w[4], 1.0f);
    EXPECT_FLOAT_EQ(d.r[8], 9.0f);  // the centre alone, diagonal
    EXPECT_EQ(d.w[8], 1.0f);
    EXPECT_EQ(d.r[1], 3.0f);  // covered texels keep theirs
}

}  // namespace
