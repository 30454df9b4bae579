#include "app/context_placement.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

TEST(ContextPlacement, smaller_image_is_centred_whatever_the_pan_and_the_pan_resets) {
    for (int32_t pan : {0, 75, -300, INT32_MAX, INT32_MIN}) {
        int32_t pan_x = pan, pan_y = pan;
        const lx_placement_t p = lx_place_image(1000, 700, 640, 480, LX_ZOOM_ONE, pan_x, pan_y);
        EXPECT_EQ(p.left, 180) << pan;
        EXPECT_EQ(p.top, 110) << pan;
        EXPECT_EQ(p.width, 640);
        EXPECT_EQ(p.height, 480);
        EXPECT_EQ(pan_x, 0);
        EXPECT_EQ(pan_y, 0);
    }
    // An odd leftover rounds down.
    int32_t pan = 0;
    EXPECT_EQ(lx_place_axis(101, 50, pan), 25);
}

TEST(ContextPlacement, larger_image_pans_until_the_margin_shows_and_no_further) {
    struct drag_t {
        int32_t pan;
        int32_t left;      // expected leading edge
        int32_t pan_kept;  // the pan after clamping
    };
    // 2000 px in 1000 px: centred at -500; its left edge stops at 32 and
    // its right edge at 968.
    const drag_t drags[] = {
        {0, -500, 0},      {300, -200, 300},   {532, 32, 532},     {533, 32, 532},
        {5000, 32, 532},   {-532, -1032, -532}, {-533, -1032, -532}, {-90000, -1032, -532},
        {INT32_MAX, 32, 532}, {INT32_MIN, -1032, -532},
    };
    for (const drag_t& d : drags) {
        int32_t pan = d.pan;
        const int32_t left = lx_place_axis(1000, 2000, pan);
        EXPECT_EQ(left, d.left) << d.pan;
        EXPECT_EQ(pan, d.pan_kept) << d.pan;
        // The clamped pan places the image where it stopped.
        int32_t again = pan;
        EXPECT_EQ(lx_place_axis(1000, 2000, again), left);
        EXPECT_EQ(again, pan);
    }
    // A wider-than-the-view image whose overhang is odd starts one pixel
    // further left rather than right: floor, not truncation.
    int32_t pan = 0;
    EXPECT_EQ(lx_place_axis(1000, 2001, pan), -501);
    // Both axes at once: 2000 x 1500 at 1:1 in 1000 x 700.
    int32_t pan_x = 10000, pan_y = -10000;
    const lx_placement_t p = lx_place_image(1000, 700, 2000, 1500, LX_ZOOM_ONE, pan_x, pan_y);
    EXPECT_EQ(p.left, 32);
    EXPECT_EQ(p.top + p.height, 700 - 32);
}

TEST(ContextPlacement, zoom_scales_the_displayed_size_in_eighths) {
    EXPECT_EQ(lx_zoomed_size(640, 1), 80);
    EXPECT_EQ(lx_zoomed_size(640, 12), 960);
    EXPECT_EQ(lx_zoomed_size(641, 4), 320);  // rounded down
    EXPECT_EQ(lx_zoomed_size(640, 128), 10240);
    // Huge images do not overflow.
    EXPECT_EQ(lx_zoomed_size(INT32_MAX, 128), INT32_MAX);
}

TEST(ContextZoom, ladder_both_ways_and_its_ends) {
    std::vector<int32_t> up{1};
    while (up.back() != LX_ZOOM_MAX && up.size() < 64) up.push_back(lx_zoom_step(up.back(), 1));
    const std::vector<int32_t> ladder{1,  2,  3,  4,  5,  6,  7,  8,  12,  16,  24, 32,
                                      40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120, 128};
    EXPECT_EQ(up, ladder);
    std::vector<int32_t> down{LX_ZOOM_MAX};
    while (down.back() != LX_ZOOM_MIN && down.size() < 64) down.push_back(lx_zoom_step(down.back(), -1));
    EXPECT_EQ(down, std::vector<int32_t>(ladder.rbegin(), ladder.rend()));

    EXPECT_EQ(lx_zoom_step(128, 1), 128);
    EXPECT_EQ(lx_zoom_step(1, -1), 1);
    EXPECT_EQ(lx_zoom_step(8, -1), 7);
    EXPECT_EQ(lx_zoom_step(12, 0), 12);
    EXPECT_EQ(lx_zoom_step(125, 1), 128);  // off the ladder: still clamped
    EXPECT_EQ(lx_zoom_step(0, -1), 1);
}

TEST(ContextZoom, label_texts) {
    EXPECT_STREQ(lx_zoom_text(1, 8).text, "12%");
    EXPECT_STREQ(lx_zoom_text(8, 8).text, "100%");
    EXPECT_STREQ(lx_zoom_text(12, 8).text, "150%");
    EXPECT_STREQ(lx_zoom_text(128, 8).text, "1600%");
    EXPECT_STREQ(lx_sync_time_text(0).text, "Sync time:  0.0s");
    EXPECT_STREQ(lx_sync_time_text(1250).text, "Sync time:  1.2s");
    EXPECT_STREQ(lx_sync_time_text(61000).text, "Sync time:  61.0s");
}

TEST(ContextMapPoint, client_points_to_image_pixels) {
    int32_t pan_x = 0, pan_y = 0;
    struct case_t {
        int32_t zoom, px, py, x, y;
    };
    // 640 x 480 in 1000 x 700: at 1:1 the image starts at (180, 110).
    const case_t cases[] = {
        {8, 180, 110, 0, 0},     {8, 819, 589, 639, 479},  {8, 179, 110, -1, 0},
        {16, 180 - 320 + 1, 110 - 240 + 1, 0, 0},  // 2:1 spills over: left -140, top -130
        {16, 0, 0, 70, 65},     {4, 340, 230, 0, 0},      {4, 341, 231, 2, 2},
        // Just left of or above the image stays negative at any zoom.
        {16, -141, -131, -1, -1}, {128, -4621, -3491, -1, -1}  // 10240 x 7680 at (-4620, -3490),
    };
    for (const case_t& c : cases) {
        const lx_placement_t p = lx_place_image(1000, 700, 640, 480, c.zoom, pan_x, pan_y);
        int32_t x = 0, y = 0;
        lx_map_to_pixel(p, c.zoom, c.px, c.py, x, y);
        EXPECT_EQ(x, c.x) << c.zoom << " " << c.px;
        EXPECT_EQ(y, c.y) << c.zoom << " " << c.py;
    }
}

TEST(ContextSampler, readout_texts_and_luminance) {
    const lx_sample_texts_t t = lx_sample_texts(0, 0, 255, 255, 255);
    EXPECT_STREQ(t.position, "x:  0   y:  0");
    EXPECT_STREQ(t.colour, "r:  255   g:  255   b:  255");
    EXPECT_STREQ(t.luminance, "Y:  255");
    const lx_sample_texts_t u = lx_sample_texts(639, 12, 7, 80, 200);
    EXPECT_STREQ(u.position, "x:  639   y:  12");
    EXPECT_STREQ(u.colour, "r:    7   g:   80   b:  200");
    EXPECT_STREQ(u.luminance, "Y:   69");
    EXPECT_EQ(lx_luminance(0, 0, 0), 0);
    EXPECT_EQ(lx_luminance(255, 0, 0), 65);   // 65.33
    EXPECT_EQ(lx_luminance(0, 255, 0), 173);  // 172.94
    EXPECT_EQ(lx_luminance(0, 0, 255), 17);   // 16.73
    // The widest texts fit their buffers.
    const lx_sample_texts_t w = lx_sample_texts(INT32_MIN, INT32_MIN, 255, 255, 255);
    EXPECT_EQ(std::string(w.position), "x:  -2147483648   y:  -2147483648");
}

}  // namespace
