// The atmosphere editor's pictures: checked against what they show (the
// place, the sun's point on the earth, the day and night pictures, the
// overlay's numbers) and, for a fixed sky, against reference PNGs in
// testdata/images on 2 x 2 block means (LVX_WRITE_REFERENCE_IMAGES=1
// writes those anew).

#include "render/scene/sky_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/image/img.h"
#include "foundation/image/img_format.h"
#include "render/scene/sky.h"
#include "testing/reference_image.h"
#include "testing/temp_folder.h"

namespace {

using std::numbers::pi;

img_c rgb8_canvas(int32_t w, int32_t h) {
    img_c image;
    image.create(w, h, OZMSDK_IMG_FORMAT_RGB8);
    return image;
}

// A fixed sky: the defaults on a set date and time.
void fix(lvx_sky_c& sky, int32_t hour, int32_t minute) {
    pblock_c& sun = sky.blocks[SKY_BLOCK_SUN];
    sun.set_int(SKY_YEAR, 2008);
    sun.set_int(SKY_MONTH, 6);
    sun.set_int(SKY_DAY, 21);
    sun.set_int(SKY_HOUR, hour);
    sun.set_int(SKY_MINUTE, minute);
    sky.update();
}

// Stand-ins for the dial pictures: a light disc on dark grey.
img_c dial(int32_t w, int32_t h) {
    img_c image = rgb8_canvas(w, h);
    const rgb8_t dark{40, 40, 40}, light{220, 220, 200};
    image.fill(&dark);
    image.fill_circle(w / 2, h / 2, std::min(w, h) - 4, &light);
    return image;
}

void expect_like_sky_reference(const img_c& drawn, const char* name) { expect_like_reference_image(drawn, name, 3.0); }

bool same_pixel(const uint8_t* p, const uint8_t* q) { return p[0] == q[0] && p[1] == q[1] && p[2] == q[2]; }

TEST(SkyDrawing, OverlayShowsHeadingAltitudeAndZoom) {
    struct case_t {
        int32_t pan, tilt, zoom;
        const char* heading;
        const char* altitude;
    };
    const case_t cases[] = {{0, 45, 50, "HEADING:    0", "ALTITUDE:  45"},
                            {90, 1, 0, "HEADING:  -90", "ALTITUDE:  89"},
                            {180, 89, 100, "HEADING:  180", "ALTITUDE:   1"},
                            {270, 30, 7, "HEADING:   90", "ALTITUDE:  60"}};
    const rgb8_t ground{20, 60, 90};
    // The labels keep to the right edge of pictures of any size, down to
    // the narrowest that shows them whole.
    for (int32_t size : {204, 150, sky_hud_label_width + 1})
        for (const case_t& c : cases) {
            lvx_sky_c sky;
            pblock_c& camera = sky.blocks[SKY_BLOCK_CAMERA];
            camera.set_int(SKY_PAN, c.pan);
            camera.set_int(SKY_TILT, c.tilt);
            camera.set_int(SKY_ZOOM, c.zoom);
            img_c drawn = rgb8_canvas(size, std::max(size, 55));
            drawn.fill(&ground);
            sky_draw_hud(sky, drawn);

            img_c expected = rgb8_canvas(drawn.width, drawn.height);
            expected.fill(&ground);
            const int32_t x = size - 79, y = drawn.height - 21;
            expected.draw_text(x, y, c.heading, &img_white, false);
            expected.draw_text(x, y + 7, c.altitude, &img_white, false);
            char zoom[32];
            std::snprintf(zoom, sizeof zoom, "ZOOM:    %4d", c.zoom);
            expected.draw_text(x, y + 14, zoom, &img_white, false);
            for (int32_t v = 40; v < drawn.height; ++v)
                for (int32_t u = 0; u < size; ++u)
                    ASSERT_TRUE(same_pixel(drawn.pixel_at(u, v), expected.pixel_at(u, v)))
                        << size << " " << c.pan << " " << u << "," << v;

            // Swatches: a black frame around the colours.
            const color3_t& s = sky.sun_color;
            const uint8_t* inner = drawn.pixel_at(8, 8);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(inner[k], uint8_t(std::clamp(s.v[k] * 255.0f, 0.0f, 255.0f)));
            EXPECT_TRUE(same_pixel(drawn.pixel_at(1, 1), &img_black.r));
            EXPECT_TRUE(same_pixel(drawn.pixel_at(16, 33), &img_black.r));
        }
}

TEST(SkyDrawing, PreviewProgressEndsAtHundredForEveryQuality) {
    for (int32_t quality = 1; quality <= 5; ++quality) {
        lvx_sky_c sky;
        sky.blocks[SKY_BLOCK_PREVIEW].set_int(SKY_PREVIEW_QUALITY, quality);
        std::vector<int32_t> reported;
        sky_render_preview(sky, -1, [&](int32_t percent) { reported.push_back(percent); });
        const int32_t n = 6 - quality;
        ASSERT_EQ(reported.size(), size_t(1 + (204 + n - 1) / n)) << quality;  // 0, then one per column
        EXPECT_EQ(reported.front(), 0);
        EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
        EXPECT_EQ(std::min(reported.back(), 100), 100) << quality;
        EXPECT_LT(reported[reported.size() - 2], 100) << quality;
    }
    lvx_sky_c sky;
    std::vector<int32_t> quick;
    sky_render_preview(sky, 3, [&](int32_t percent) { quick.push_back(percent); });
    EXPECT_EQ(quick, std::vector<int32_t>{0});  // a quick render only clears the bar
}

TEST(SkyDrawing, PreviewBlocksFollowTheLevel) {
    struct case_t {
        int32_t level, block;
    };
    for (const case_t& c : {case_t{0, 6}, case_t{1, 5}, case_t{3, 3}, case_t{5, 1}}) {
        lvx_sky_c sky;
        fix(sky, 12, 0);
        sky_render_preview(sky, c.level, nullptr);
        // Away from the overlay: every pixel repeats its block's top left.
        int32_t differing = 0;
        for (int32_t y = 40; y < 180; ++y)
            for (int32_t x = 40; x < 120; ++x) {
                const int32_t x0 = x / c.block * c.block, y0 = y / c.block * c.block;
                if (!same_pixel(sky.preview.pixel_at(x, y), sky.preview.pixel_at(x0, y0))) ++differing;
            }
        EXPECT_EQ(differing, 0) << c.level;
        if (c.block == 1) continue;
        // Some neighbouring blocks differ: the picture is not flat.
        int32_t edges = 0;
        for (int32_t y = 40; y < 180; y += c.block)
            if (!same_pixel(sky.preview.pixel_at(60, y), sky.preview.pixel_at(60, y + c.block))) ++edges;
        EXPECT_GT(edges, 0) << c.level;
    }
    // Quality 1: 5-pixel blocks, the last ones clipped at 204 (200..203).
    lvx_sky_c sky;
    fix(sky, 12, 0);
    sky.blocks[SKY_BLOCK_PREVIEW].set_int(SKY_PREVIEW_QUALITY, 1);
    sky_render_preview(sky, -1, nullptr);
    EXPECT_TRUE(same_pixel(sky.preview.pixel_at(203, 100), sky.preview.pixel_at(200, 100)));
}

TEST(SkyDrawing, WorldMapBlendsDayAndNightAndMarksThePlace) {
    lvx_sky_c sky;
    fix(sky, 12, 0);
    img_c canvas = rgb8_canvas(SKY_MAP_CANVAS_WIDTH, SKY_MAP_CANVAS_HEIGHT);
    sky_draw_world_map(sky, canvas);

    // The border stays black.
    for (int32_t x = 0; x < 264; ++x) {
        EXPECT_TRUE(same_pixel(canvas.pixel_at(x, 0), &img_black.r)) << x;
        EXPECT_TRUE(same_pixel(canvas.pixel_at(x, 135), &img_black.r)) << x;
    }
    // The sun's point: where the earth faces the sun most, found by search.
    double best = -2;
    int32_t best_i = 0, best_b = 0;
    for (int32_t b = 0; b < 132; ++b)
        for (int32_t i = 0; i < 260; ++i) {
            const float lat = float(b * pi / 131 - pi / 2), lon = float(i * 2 * pi / 259 - pi);
            float n[3], s[3];
            sky.earth_normal(lat, lon, n, s);
            const double d = n[0] * s[0] + n[1] * s[1] + n[2] * s[2];
            if (d > best) best = d, best_i = i, best_b = b;
        }
    // The yellow disc (or the moon's grey one over it) covers that point.
    bool yellow = false;
    for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx)
            if (same_pixel(canvas.pixel_at(best_i + 2 + dx, best_b + 2 + dy), &img_yellow.r)) yellow = true;
    EXPECT_TRUE(yellow) << best_i << "," << best_b;

    // Far on the night side the night picture, far on the day side the day
    // picture, pixel for pixel, away from the markers and the cross hair.
    int32_t night_checked = 0, day_checked = 0;
    for (int32_t b = 10; b < 122; b += 7)
        for (int32_t i = 0; i < 260; i += 5) {
            const float lat = float(b * pi / 131 - pi / 2), lon = float(i * 2 * pi / 259 - pi);
            float n[3], s[3];
            sky.earth_normal(lat, lon, n, s);
            const double d = 4 * (n[0] * s[0] + n[1] * s[1] + n[2] * s[2]) + 0.5;
            if (std::abs(i - best_i) < 12 && std::abs(b - best_b) < 12) continue;
            const uint8_t* shown = canvas.pixel_at(i + 2, b + 2);
            const rgb8_t grey{128, 128, 128};
            if (same_pixel(shown, &img_yellow.r) || same_pixel(shown, &img_white.r) || same_pixel(shown, &grey.r))
                continue;
            if (d < -0.5) {
                EXPECT_TRUE(same_pixel(shown, lvx_sky_c::night_map().pixel_at(i, b))) << i << "," << b;
                ++night_checked;
            } else if (d > 1.5) {
                EXPECT_TRUE(same_pixel(shown, lvx_sky_c::day_map().pixel_at(i, b))) << i << "," << b;
                ++day_checked;
            }
        }
    EXPECT_GT(night_checked, 100);
    EXPECT_GT(day_checked, 100);

    // The cross hair of the default place, 40 deg 26 min north, 3 deg 42 min
    // west: x = trunc((lon + pi) 260 / 2 pi), y = trunc((lat + pi / 2) 132 / pi).
    const double lon = -(3 + 42 / 60.0) * pi / 180, lat = -(40 + 26 / 60.0) * pi / 180;
    const int32_t x = int32_t((lon + pi) * 260 / (2 * pi)), y = int32_t((lat + pi / 2) * 132 / pi);
    EXPECT_TRUE(same_pixel(canvas.pixel_at(x, y + 2), &img_yellow.r));       // the square's left side
    EXPECT_TRUE(same_pixel(canvas.pixel_at(x + 2, 2), &img_yellow.r));       // the line up
    EXPECT_TRUE(same_pixel(canvas.pixel_at(261, y + 2), &img_yellow.r));     // the line to the right
    EXPECT_FALSE(same_pixel(canvas.pixel_at(x + 3, y + 2), &img_yellow.r));  // a gap beside the square

    expect_like_sky_reference(canvas, "sky_world_map.png");
}

TEST(SkyDrawing, CrossHairLinesStopAtTheEdges) {
    lvx_sky_c sky;
    pblock_c& earth = sky.blocks[SKY_BLOCK_EARTH];
    earth.set_int(SKY_LNGDEG, -179);
    earth.set_int(SKY_LNGMIN, 59);
    earth.set_int(SKY_LATDEG, 89);
    earth.set_int(SKY_LATMIN, 59);
    fix(sky, 0, 0);
    img_c canvas = rgb8_canvas(SKY_MAP_CANVAS_WIDTH, SKY_MAP_CANVAS_HEIGHT);
    sky_draw_world_map(sky, canvas);
    // x = 0, y = 131: no line left of the square nor below it.
    EXPECT_TRUE(same_pixel(canvas.pixel_at(0, 133), &img_yellow.r));  // the square's corner
    EXPECT_TRUE(same_pixel(canvas.pixel_at(4, 131), &img_yellow.r));
    EXPECT_TRUE(same_pixel(canvas.pixel_at(2, 2), &img_yellow.r));  // the line up
    EXPECT_TRUE(same_pixel(canvas.pixel_at(261, 133), &img_yellow.r));
    // Inside the hollow square: no line from the left nor from below.
    for (int32_t y : {132, 133, 134}) {
        EXPECT_FALSE(same_pixel(canvas.pixel_at(1, y), &img_yellow.r)) << y;
        EXPECT_FALSE(same_pixel(canvas.pixel_at(2, y), &img_yellow.r)) << y;
    }
}

TEST(SkyDrawing, ShadowDiagramGreys) {
    const img_c compass = dial(64, 64), clock = dial(111, 109);
    // A corner of the diagram, far from the marks: working pixels 22..23
    // and 36..37 make canvas pixel (11, 18).
    lvx_sky_c night;
    fix(night, 0, 0);
    ASSERT_LT(night.sun_dir[2], 0);
    img_c canvas = rgb8_canvas(SKY_PANEL_CANVAS_WIDTH, SKY_PANEL_CANVAS_HEIGHT);
    sky_draw_location_panel(night, canvas, compass, clock);
    for (int32_t x : {11, 58}) EXPECT_EQ(canvas.pixel_at(x, 18)[0], 24) << x;  // 48 >> 1

    lvx_sky_c noon;
    fix(noon, 14, 0);
    ASSERT_GT(noon.sun_dir[2], 0.3);
    sky_draw_location_panel(noon, canvas, compass, clock);
    const int32_t lit = std::max(48, int32_t(255 * float(noon.sun_dir[2])));
    EXPECT_EQ(canvas.pixel_at(11, 18)[1], lit);  // a high sun casts no shadow into a corner
    expect_like_sky_reference(canvas, "sky_location_panel.png");
}

TEST(SkyDrawing, ClockHandShowsTwelveHours) {
    const img_c compass = dial(64, 64), clock = dial(111, 109);
    // The clock's square on the canvas, around (225, 43).
    auto clock_part = [&](int32_t hour, int32_t minute) {
        lvx_sky_c sky;
        fix(sky, hour, minute);
        img_c canvas = rgb8_canvas(SKY_PANEL_CANVAS_WIDTH, SKY_PANEL_CANVAS_HEIGHT);
        sky_draw_location_panel(sky, canvas, compass, clock);
        std::vector<uint8_t> part;
        for (int32_t y = 18; y < 68; ++y)
            for (int32_t x = 200; x < 250; ++x)
                part.insert(part.end(), canvas.pixel_at(x, y), canvas.pixel_at(x, y) + 3);
        return part;
    };
    EXPECT_EQ(clock_part(14, 30), clock_part(2, 30));
    EXPECT_NE(clock_part(14, 30), clock_part(15, 30));
    // At 03:00 the hand runs right from the centre: dark pixels right of it,
    // none the same distance to the left.
    lvx_sky_c sky;
    fix(sky, 3, 0);
    img_c canvas = rgb8_canvas(SKY_PANEL_CANVAS_WIDTH, SKY_PANEL_CANVAS_HEIGHT);
    sky_draw_location_panel(sky, canvas, compass, clock);
    EXPECT_LT(canvas.pixel_at(225 + 12, 43)[0], 120);
    EXPECT_GT(canvas.pixel_at(225 - 12, 43)[0], 180);
}

TEST(SkyDrawing, FixedSkyPreviewLikeReference) {
    lvx_sky_c sky;
    fix(sky, 9, 30);
    sky.blocks[SKY_BLOCK_PREVIEW].set_int(SKY_PREVIEW_QUALITY, 3);
    sky_render_preview(sky, -1, nullptr);
    expect_like_sky_reference(sky.preview, "sky_preview.png");
}

class SkyDrawingFile : public temp_folder_test {};

// Rows a file sets far outside their ranges draw as the ends of the ranges;
// the sky's positions stay those the file's values give.
TEST_F(SkyDrawingFile, RowsOutsideTheirRangesDrawAsTheirLimits) {
    struct case_t {
        const char* value;
        int32_t pan, tilt, zoom, quality, exposure, heading, hour, minute;
        const char* heading_text;
        const char* altitude_text;
        const char* zoom_text;
    };
    const case_t cases[] = {
        {"2147483647", 360, 89, 100, 5, 800, 180, 23, 59, "HEADING:    0", "ALTITUDE:   1", "ZOOM:     100"},
        {"-2147483648", 0, 1, 0, 1, 10, -180, 0, 0, "HEADING:    0", "ALTITUDE:  89", "ZOOM:       0"},
    };
    const img_c compass = dial(64, 64), clock = dial(111, 109);
    for (const case_t& c : cases) {
        const std::string v = c.value;
        const std::string path = write("far.sky", "skyDef\n{\n\tearthDef\n\t{\n\t\theading " + v +
                                                      "\n\t}\n\tsunDef\n\t{\n\t\thour " + v + "\n\t\tminute " + v +
                                                      "\n\t}\n\tpreviewDef\n\t{\n\t\texposure " + v +
                                                      "\n\t\tpreview " + v + "\n\t}\n\tcameraDef\n\t{\n\t\tpan " + v +
                                                      "\n\t\ttilt " + v + "\n\t\tzoom " + v + "\n\t}\n}\n");
        lvx_sky_c outside, limits;
        ASSERT_TRUE(outside.load(path.c_str()));
        ASSERT_TRUE(limits.load(path.c_str()));
        ASSERT_EQ(outside.blocks[SKY_BLOCK_CAMERA].get_int(SKY_PAN), std::atoi(c.value));
        // The same sky with the rows at their limits, the positions kept.
        limits.blocks[SKY_BLOCK_CAMERA].set_int(SKY_PAN, c.pan);
        limits.blocks[SKY_BLOCK_CAMERA].set_int(SKY_TILT, c.tilt);
        limits.blocks[SKY_BLOCK_CAMERA].set_int(SKY_ZOOM, c.zoom);
        limits.blocks[SKY_BLOCK_PREVIEW].set_int(SKY_PREVIEW_QUALITY, c.quality);
        limits.blocks[SKY_BLOCK_PREVIEW].set_int(SKY_EXPOSURE, c.exposure);
        limits.blocks[SKY_BLOCK_EARTH].set_int(SKY_HEADING, c.heading);
        limits.blocks[SKY_BLOCK_SUN].set_int(SKY_HOUR, c.hour);
        limits.blocks[SKY_BLOCK_SUN].set_int(SKY_MINUTE, c.minute);

        std::vector<int32_t> reported;
        sky_render_preview(outside, -1, [&](int32_t percent) { reported.push_back(percent); });
        const int32_t n = 6 - c.quality;
        EXPECT_EQ(reported.size(), size_t(1 + (204 + n - 1) / n)) << c.value;
        sky_render_preview(limits, -1, nullptr);
        EXPECT_EQ(std::memcmp(outside.preview.buffer, limits.preview.buffer, 204 * 204 * 3), 0) << c.value;

        const rgb8_t ground{20, 60, 90};
        outside.preview.fill(&ground);
        sky_draw_hud(outside, outside.preview);
        img_c expected = rgb8_canvas(204, 204);
        expected.fill(&ground);
        expected.draw_text(125, 183, c.heading_text, &img_white, false);
        expected.draw_text(125, 190, c.altitude_text, &img_white, false);
        expected.draw_text(125, 197, c.zoom_text, &img_white, false);
        for (int32_t y = 150; y < 204; ++y)
            for (int32_t x = 100; x < 204; ++x)
                ASSERT_TRUE(same_pixel(outside.preview.pixel_at(x, y), expected.pixel_at(x, y))) << c.value;

        img_c outside_panel = rgb8_canvas(SKY_PANEL_CANVAS_WIDTH, SKY_PANEL_CANVAS_HEIGHT);
        img_c limits_panel = rgb8_canvas(SKY_PANEL_CANVAS_WIDTH, SKY_PANEL_CANVAS_HEIGHT);
        sky_draw_location_panel(outside, outside_panel, compass, clock);
        sky_draw_location_panel(limits, limits_panel, compass, clock);
        EXPECT_EQ(std::memcmp(outside_panel.buffer, limits_panel.buffer,
                              size_t(SKY_PANEL_CANVAS_WIDTH) * SKY_PANEL_CANVAS_HEIGHT * 3),
                  0)
            << c.value;
    }
}

// The pictures are drawn three bytes a pixel: any other canvas is left as
// it is.
TEST(SkyDrawing, CanvasesOfOtherFormatsAreLeftAlone) {
    const img_c compass = dial(64, 64), clock = dial(111, 109);
    lvx_sky_c sky;
    for (const int32_t format : {OZMSDK_IMG_FORMAT_R8, OZMSDK_IMG_FORMAT_RGBA8, OZMSDK_IMG_FORMAT_R16}) {
        img_c map, panel;
        ASSERT_TRUE(map.create(SKY_MAP_CANVAS_WIDTH, SKY_MAP_CANVAS_HEIGHT, format));
        ASSERT_TRUE(panel.create(SKY_PANEL_CANVAS_WIDTH, SKY_PANEL_CANVAS_HEIGHT, format));
        const size_t map_bytes = size_t(map.width) * map.height * map.bytes_per_pixel();
        const size_t panel_bytes = size_t(panel.width) * panel.height * panel.bytes_per_pixel();
        std::memset(map.buffer, 7, map_bytes);
        std::memset(panel.buffer, 7, panel_bytes);
        sky_draw_world_map(sky, map);
        sky_draw_location_panel(sky, panel, compass, clock);
        EXPECT_EQ(std::count(map.buffer, map.buffer + map_bytes, 7), std::ptrdiff_t(map_bytes)) << format;
        EXPECT_EQ(std::count(panel.buffer, panel.buffer + panel_bytes, 7), std::ptrdiff_t(panel_bytes)) << format;
    }
}

}  // namespace
