#include "app/viewport/viewport_band.h"

#include <gtest/gtest.h>

namespace {

void expect_rect(const viewport_rect_t& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    EXPECT_EQ(r.x0, x0);
    EXPECT_EQ(r.y0, y0);
    EXPECT_EQ(r.x1, x1);
    EXPECT_EQ(r.y1, y1);
}

}  // namespace

// 800 x 600 in 1000 x 500: v = 800 x 492 / 1200 = 328 about x = 500;
// s = (2000 - 32) / 5 = 393, c = 800 x 393 / 1200 = 262.
TEST(ViewportBand, RenderNarrowerThanTheWindowSpansItsHeight) {
    const viewport_band_t band = viewport_band(1000, 500, 800, 600);
    expect_rect(band.outer, 172, 4, 828, 496);
    expect_rect(band.inner, 238, 53, 762, 446);
}

// 1920 x 1080 in 800 x 600: v = 1080 x 792 / 3840 = 222 about y = 300;
// s = (3200 - 32) / 5 = 633, c = 1080 x 633 / 3840 = 178.
TEST(ViewportBand, RenderWiderThanTheWindowSpansItsWidth) {
    const viewport_band_t band = viewport_band(800, 600, 1920, 1080);
    expect_rect(band.outer, 4, 78, 796, 522);
    expect_rect(band.inner, 83, 122, 716, 478);
}

TEST(ViewportBand, LargeSizesDoNotOverflow) {
    const viewport_band_t band = viewport_band(30000, 20000, 60000, 40000);
    expect_rect(band.outer, 4, 3, 29996, 19997);  // v = 40000 x 29992 / 120000 = 9997
}
