/*
 * Checks the keyframe list of tonemap_c: storing, finding and removing keyframes by frame, the
 * first-to-last span, label sharing and thumbnail placement. is() compares a thumbnail pixel as an
 * RGB8 triple.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "render/frame/tonemap.h"

namespace {

// Whether the thumbnail pixel is the colour.
bool is(const img_c& image, int32_t x, int32_t y, const rgb8_t& c) {
    const uint8_t* p = image.pixel_at(x, y);
    return p[0] == c.r && p[1] == c.g && p[2] == c.b;
}

TEST(tonemap_keyframe_list, store_find_and_remove_keep_to_the_first_key_of_a_frame) {
    // Values are put into current before storing. Blending layer 3's power and the gain should
    // reach the keyframe, but the main set's 99 should not.
    tonemap_c tonemap;
    img_c picture(16, 16, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    picture.fill(&img_red);
    tonemap.current.layer(TONEMAP_SET_BLENDING, 3).set_float(LAYER_POWER, 42.0f);
    tonemap.current.master[TONEMAP_SET_BLENDING].set_float(MASTER_POWER_GAIN, 7.0f);
    tonemap.current.layer(TONEMAP_SET_MAIN, 3).set_float(LAYER_POWER, 99.0f);

    tonemap_keyframe_c* stored = tonemap.store_keyframe(10, picture);
    EXPECT_EQ(tonemap.find_keyframe(10), stored);
    EXPECT_EQ(tonemap.find_keyframe(11), nullptr);
    EXPECT_FLOAT_EQ(stored->layer(TONEMAP_SET_BLENDING, 3).get_float(LAYER_POWER), 42.0f);
    EXPECT_FLOAT_EQ(stored->master[TONEMAP_SET_BLENDING].get_float(MASTER_POWER_GAIN), 7.0f);
    // Only the blending set is a keyframe's.
    EXPECT_NE(stored->layer(TONEMAP_SET_MAIN, 3).get_float(LAYER_POWER), 99.0f);
    // A 16 x 16 picture scales to fill the whole 64-pixel square, so its centre pixel is red.
    EXPECT_TRUE(is(stored->thumbnail, 32, 32, img_red));

    // Storing again reuses the key.
    tonemap.current.layer(TONEMAP_SET_BLENDING, 3).set_float(LAYER_POWER, 5.0f);
    EXPECT_EQ(tonemap.store_keyframe(10, picture), stored);
    EXPECT_EQ(tonemap.keyframes.count, 1);
    EXPECT_FLOAT_EQ(stored->layer(TONEMAP_SET_BLENDING, 3).get_float(LAYER_POWER), 5.0f);

    tonemap.store_keyframe(40, picture);
    // Frame 25 has no keyframe, so removing it keeps both.
    tonemap.remove_keyframe(25);
    EXPECT_EQ(tonemap.keyframes.count, 2);
    tonemap.remove_keyframe(10);
    ASSERT_EQ(tonemap.keyframes.count, 1);
    EXPECT_EQ(tonemap_c::keyframe_at(tonemap.keyframes.first)->frame, 40);
}

TEST(tonemap_keyframe_list, range_counts_both_ends) {
    const struct {
        std::vector<int32_t> frames;
        int64_t count;
        int32_t first, last;
    } cases[] = {
        {{}, 0, INT32_MAX, 0},
        {{10, 40}, 31, 10, 40},
        {{40, 10, 25}, 31, 10, 40},
        {{7}, 1, 7, 7},
        {{0, keyframe_last_frame}, keyframe_last_frame + 1, 0, keyframe_last_frame},
        // Made in memory the frames may lie anywhere; the count does not wrap.
        {{-2147483647 - 1, INT32_MAX}, int64_t(1) << 32, -2147483647 - 1, INT32_MAX},
    };
    for (const auto& c : cases) {
        tonemap_c tonemap;
        for (int32_t f : c.frames) tonemap.find_or_create_keyframe(f);
        // The outputs start at −1, so the test sees that keyframe_range writes them even for an
        // empty list.
        int32_t first = -1, last = -1;
        EXPECT_EQ(tonemap.keyframe_range(first, last), c.count) << c.frames.size();
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

TEST(tonemap_keyframe_list, labels_reach_every_keyframe_with_quotes_replaced) {
    tonemap_c tonemap;
    tonemap.find_or_create_keyframe(0);
    tonemap.find_or_create_keyframe(30);
    // Only layer 2's label carries quotes; layer 1 checks that untouched labels are copied as they
    // are.
    tonemap.current.layer(TONEMAP_SET_BLENDING, 2).set_text(LAYER_LABEL, "Desk \"lamp\"");
    tonemap.propagate_labels();
    for (const list_node_t* node = tonemap.keyframes.first; node; node = node->next) {
        const tonemap_keyframe_c* k = tonemap_c::keyframe_at(node);
        EXPECT_STREQ(k->layer(TONEMAP_SET_BLENDING, 2).text(LAYER_LABEL), "Desk _lamp_");
        EXPECT_STREQ(k->layer(TONEMAP_SET_BLENDING, 1).text(LAYER_LABEL),
                     tonemap.current.layer(TONEMAP_SET_BLENDING, 1).text(LAYER_LABEL));
    }
}

TEST(tonemap_keyframe_list, thumbnails_fit_the_longer_side_and_stay_centred) {
    const struct {
        int32_t w, h;
        int32_t left, top, right, bottom;  // the picture's cells, inclusive
    } cases[] = {
        {200, 50, 0, 24, 63, 39},  // 64 x 16 with 24 black rows above
        {400, 20, 0, 28, 63, 35},  // 64 x 3 raised to 8
        {50, 200, 24, 0, 39, 63},
        {64, 64, 0, 0, 63, 63},
    };
    for (const auto& c : cases) {
        img_c picture(c.w, c.h, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
        picture.fill(&img_yellow);
        tonemap_keyframe_c key(0);
        key.thumbnail.fill(&img_blue);  // an earlier thumbnail goes
        key.set_thumbnail(picture);
        for (int32_t y = 0; y < keyframe_thumbnail_size; ++y) {
            for (int32_t x = 0; x < keyframe_thumbnail_size; ++x) {
                // Every pixel is checked: yellow inside the expected cells and black everywhere
                // else.
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                ASSERT_TRUE(is(key.thumbnail, x, y, inside ? img_yellow : img_black))
                    << c.w << "x" << c.h << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
