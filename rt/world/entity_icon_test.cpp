#include "rt/world/entity_icon.h"

#include <gtest/gtest.h>

#include "foundation/image/img.h"
#include "foundation/image/img_format.h"
#include "rt/world/entity_kind.h"

namespace {

// Channels as stored: blue, green, red after the exchange.
void expect_pixel(const img_c& icon, int32_t x, int32_t y, int r, int g, int b) {
    const uint8_t* p = icon.pixel_at(x, y);
    EXPECT_EQ(p[0], b) << x << ", " << y;
    EXPECT_EQ(p[1], g) << x << ", " << y;
    EXPECT_EQ(p[2], r) << x << ", " << y;
}

TEST(EntityIcon, CellOfTheKindWithChannelsExchanged) {
    // The badges' fills of the drawing: lights #e0b020, tags #c060c0 (the
    // last cell), surfaces #4f8fa0 (cell 24); above the lettering.
    img_c icon;
    ASSERT_TRUE(ve_icon(OZMSDK_ENTITY_LIGHT, icon, false));
    EXPECT_EQ(icon.w(), 32);
    EXPECT_EQ(icon.h(), 32);
    EXPECT_EQ(icon.format, OZMSDK_IMG_FORMAT_RGB8);
    expect_pixel(icon, 16, 7, 0xe0, 0xb0, 0x20);
    ASSERT_TRUE(ve_icon(OZMSDK_ENTITY_TAG, icon, false));
    expect_pixel(icon, 16, 7, 0xc0, 0x60, 0xc0);
    ASSERT_TRUE(ve_icon(OZMSDK_ENTITY_SURFACE, icon, false));
    expect_pixel(icon, 16, 7, 0x4f, 0x8f, 0xa0);
    expect_pixel(icon, 0, 0, 0, 0, 0);  // outside the badge
}

TEST(EntityIcon, PadlockOverLockedKinds) {
    img_c open, locked;
    ASSERT_TRUE(ve_icon(OZMSDK_ENTITY_CAMERA, open, false));
    ASSERT_TRUE(ve_icon(OZMSDK_ENTITY_CAMERA, locked, true));
    // The padlock's body, #f0c020, covers the lower right corner; the
    // upper left stays as it was.
    expect_pixel(locked, 20, 29, 0xf0, 0xc0, 0x20);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(locked.pixel_at(10, 10)[c], open.pixel_at(10, 10)[c]);
}

TEST(EntityIcon, CellsOutsideTheAtlas) {
    img_c icon;
    EXPECT_FALSE(ve_icon(64, icon, false));  // an unknown kind's cell is its value
    EXPECT_FALSE(ve_icon(-1, icon, true));
    EXPECT_EQ(icon.buf(), nullptr);
    EXPECT_TRUE(ve_icon(40, icon, false));  // cell 40: inside, empty
    expect_pixel(icon, 16, 16, 0, 0, 0);
}

}  // namespace
