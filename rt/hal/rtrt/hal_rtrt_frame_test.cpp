// The preview's picture: the render shown in blocks that shrink with the
// passes, and the engine's lines and glyphs drawn over it.

#include "rt/hal/rtrt/hal_rtrt_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "render/engine/engine.h"
#include "render/material/color.h"
#include "render/scene/scene.h"
#include "rt/hal/rtrt/hal_rtrt.h"
#include "rt/hal/rtrt/rtrt_context.h"
#include "testing/test_data_dir.h"

namespace {

TEST(RtrtFrame, BlockSizeHalvesEveryHalfPass) {
    struct case_t {
        int64_t passes_x10;
        int32_t side;
    };
    const case_t cases[] = {{0, 16}, {4, 16}, {5, 16}, {6, 8},  {10, 8}, {11, 4},    {12, 4},
                            {15, 4}, {16, 2}, {20, 2}, {21, 1}, {25, 1}, {100000, 1}};
    for (const case_t& c : cases) EXPECT_EQ(rtrt_block_size(c.passes_x10), c.side) << c.passes_x10;
}

class RtrtFrameTest : public ::testing::Test {
protected:
    hal_rtrt_frame_c view;
    hal_rtrt_c hal{&view};

    const uint8_t* pixel(int32_t x, int32_t y) const { return view.image->pixel_at(x, y); }
};

// A frame whose every pixel differs from its neighbours, shown after a
// number of samples: each block holds the integer mean of the bytes its
// pixels would show alone.
TEST_F(RtrtFrameTest, ShowsTheRenderInBlocksByPasses) {
    hal.begin_frame(641, 479);
    ASSERT_NE(view.image, nullptr);
    const int32_t width = view.image->w(), height = view.image->h();
    ASSERT_EQ(width, 644);
    ASSERT_EQ(height, 480);
    rtrt_context_c& host = hal.host();
    frame_c& frame = *host.frame();
    const tonemap_c& tonemap = hal.job().scene().tonemap;

    struct case_t {
        int64_t samples;
        int32_t side;
    };
    const int64_t pixels = int64_t(width) * height;
    for (const case_t c : {case_t{pixels * 4 / 10, 16}, case_t{pixels * 12 / 10, 4}, case_t{pixels * 21 / 10, 1}}) {
        SCOPED_TRACE(c.side);
        host.restart();
        // Sums that show as a pattern of greys between 0.02 and 0.52 once
        // divided by the samples per pixel.
        const float per_pixel = float(c.samples) / float(pixels);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const float v = (0.02f + 0.5f * float((x * 7 + y * 13) % 64) / 64.0f) * per_pixel;
                host.add_color(0, FRAME_CHANNEL_LAYER0, x, y, color3_t{{v, v, v}});
            }
        }
        // The samples in scan order: the pixels a part of a pass reached.
        for (int64_t i = 0; i < c.samples; ++i) {
            const auto x = int32_t(i % width), y = int32_t(i / width % height);
            host.sample_done(0, x, y);
        }
        view.present();

        // Each pixel alone, as the preview maps it.
        std::vector<uint8_t> alone(size_t(pixels) * 3);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                color3_t rgb;
                xyz_to_rgb(rgb, frame.get_color(FRAME_CHANNEL_LAYER0, x, y));
                tonemap.map_pixel(rgb.v, TONEMAP_SET_MAIN, x, y, width, height, true);
                for (int i = 0; i < 3; ++i) {
                    const float b = rgb[i] * 255.0f;
                    alone[(size_t(y) * width + x) * 3 + i] = b >= 255.0f ? 255 : b > 0.0f ? uint8_t(b) : 0;
                }
            }
        }
        int32_t wrong = 0;
        for (int32_t by = 0; by < height; by += c.side) {
            for (int32_t bx = 0; bx < width; bx += c.side) {
                int32_t sum[3] = {}, count = 0;
                for (int32_t y = by; y < std::min(by + c.side, height); ++y)
                    for (int32_t x = bx; x < std::min(bx + c.side, width); ++x, ++count)
                        for (int i = 0; i < 3; ++i) sum[i] += alone[(size_t(y) * width + x) * 3 + i];
                for (int32_t y = by; y < std::min(by + c.side, height); ++y)
                    for (int32_t x = bx; x < std::min(bx + c.side, width); ++x)
                        for (int i = 0; i < 3; ++i) {
                            const int32_t expected = count >= 2 ? sum[i] / count : sum[i];
                            wrong += pixel(x, y)[2 - i] != expected;  // stored blue, green, red
                        }
            }
        }
        EXPECT_EQ(wrong, 0);
        // The pattern is visible: neighbouring blocks differ.
        EXPECT_NE(pixel(0, 0)[0], pixel(c.side, 0)[0]);
    }
}

// The window shows the scene once the image presented last holds four
// samples for each 16 x 16 block on average (a 64th of a pass): not before
// the first present, nor with fewer samples, nor after a restart or a new
// size until a present holds enough again; samples added since the last
// present change nothing until the next.
TEST_F(RtrtFrameTest, ShowsTheSceneOnceThePresentedImageHoldsFourSamplesABlock) {
    EXPECT_FALSE(hal.shows_scene()) << "no image";
    hal.begin_frame(64, 40);
    rtrt_context_c& host = hal.host();
    EXPECT_FALSE(hal.shows_scene()) << "nothing presented";
    const int64_t enough = 64 * 40 / 64;  // four for each of the ten blocks
    const struct {
        const char* what;
        int64_t samples;  // added before the present
        bool restart;     // the image restarted first
        bool shown;
    } steps[] = {
        {"no sample", 0, false, false},
        {"one short", enough - 1, false, false},
        {"enough", 1, false, true},
        {"more", 5 * enough, false, true},
        {"restarted", enough - 1, true, false},
        {"enough again", 1, false, true},
    };
    bool presented = false;  // what the present before showed
    for (const auto& step : steps) {
        if (step.restart) host.restart();
        for (int64_t i = 0; i < step.samples; ++i) host.sample_done(0, int32_t(i % 64), int32_t(i / 64 % 40));
        EXPECT_EQ(hal.shows_scene(), presented) << step.what << ": only a present changes it";
        view.present();
        EXPECT_EQ(hal.shows_scene(), step.shown) << step.what;
        presented = step.shown;
    }
    // A new size starts an image the render has not reached yet.
    hal.begin_frame(80, 40);
    EXPECT_FALSE(hal.shows_scene());
}

TEST_F(RtrtFrameTest, QueuesLinesAsImageFractionsWithByteColours) {
    const float from[2] = {-1, 1}, to[2] = {0.5f, -0.5f};
    const float color[3] = {0.5f, 2.0f, -1.0f};
    view.add_line(from, to, color);
    ASSERT_EQ(view.overlay_count, 1);
    const rtrt_overlay_t& line = view.overlay[0];
    EXPECT_EQ(line.kind, rtrt_overlay_line);
    EXPECT_FLOAT_EQ(line.line[0], 0.0f);
    EXPECT_FLOAT_EQ(line.line[1], 0.0f);
    EXPECT_FLOAT_EQ(line.line[2], 0.75f);
    EXPECT_FLOAT_EQ(line.line[3], 0.75f);
    EXPECT_EQ(line.color[0], 0);    // blue, below 0
    EXPECT_EQ(line.color[1], 255);  // green, above 1
    EXPECT_EQ(line.color[2], 127);  // red, 127.5 truncated

    // 16,384 records at most; the 16,385th primitive is dropped.
    for (int32_t i = 1; i < rtrt_overlay_capacity; ++i) view.add_line(from, to, color);
    EXPECT_EQ(view.overlay_count, rtrt_overlay_capacity);
    const float other[2] = {0, 0};
    view.add_line(other, other, color);
    view.add_glyph(0, 0, 'A', 16, 16, color);
    EXPECT_EQ(view.overlay_count, rtrt_overlay_capacity);
    EXPECT_FLOAT_EQ(view.overlay[rtrt_overlay_capacity - 1].line[0], 0.0f);
    view.clear();
    EXPECT_EQ(view.overlay_count, 0);
}

TEST_F(RtrtFrameTest, DrawsLinesOverTheRender) {
    hal.begin_frame(64, 64);
    ASSERT_NE(view.image, nullptr);
    const float from[2] = {-1, 0}, to[2] = {1, 0}, red[3] = {1, 0, 0};
    view.add_line(from, to, red);
    const float a[2] = {0, 1}, b[2] = {0, -1}, green[3] = {0, 1, 0};
    view.add_line(a, b, green);
    // A point at infinity draws nothing and harms nothing.
    const float far[2] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    view.add_line(far, a, green);
    view.present();
    // Nothing rendered yet: black under the lines.
    EXPECT_EQ(pixel(10, 10)[0] + pixel(10, 10)[1] + pixel(10, 10)[2], 0);
    for (int32_t x : {0, 5, 31, 63}) {
        const uint8_t* p = pixel(x, 32);
        EXPECT_EQ(p[0], 0) << x;
        EXPECT_EQ(p[1], 0) << x;
        EXPECT_EQ(p[2], 255) << x;
        EXPECT_EQ(pixel(x, 31)[2], 0) << x;
    }
    for (int32_t y : {0, 17, 63}) EXPECT_EQ(pixel(32, y)[1], 255) << y;
    EXPECT_EQ(pixel(32, 32)[1], 255);  // the later line lies on top

    // Two lines nearer the horizontal crossing (a gizmo's, a grid's
    // corner): whole all along, where they cross too.
    view.clear();
    const float white[3] = {1, 1, 1};
    const float down[2][2] = {{-1, 0.5f}, {1, -0.5f}}, up[2][2] = {{-1, -0.5f}, {1, 0.5f}};
    view.add_line(down[0], down[1], white);
    view.add_line(up[0], up[1], white);
    view.present();
    int32_t lit = 0;
    std::string partly;
    for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            const uint8_t v = pixel(x, y)[0];
            lit += v == 255;
            if (v != 0 && v != 255) partly += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    }
    EXPECT_EQ(partly, "");
    EXPECT_GE(lit, 2 * 64 - 2);
}

// Families of parallel lines d pixels apart, white over the black of an
// empty render, each line tilted a little (its pixels step from row to row
// as a far grid's do). Lines more than 4 pixels apart are whole, so they
// cover 1 / d of the picture; closer ones each cover d / 4 of every pixel
// they cross, a quarter of the picture together (the closed form: min(1 / d,
// 1 / 4)). So it is in every 32 x 32 block away from the family's ends, up
// to the one line more or less a block holds: no beats, no band.
TEST_F(RtrtFrameTest, LinesCloserThanFourPixelsTogetherCoverAQuarterOfThePictureEverywhere) {
    constexpr int32_t size = 256, block = 32;
    const float white[3] = {1, 1, 1};
    for (const float d : {0.25f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.5f, 6.0f}) {
        SCOPED_TRACE(d);
        hal.begin_frame(size, size);
        view.clear();
        for (float row = -24.0f; row < float(size) + 24.0f; row += d) {
            const float from[2] = {-1.0f, 1.0f - 2.0f * (row + 0.5f) / size};
            const float to[2] = {1.0f, 1.0f - 2.0f * (row + 0.5f + 0.03f * size) / size};
            view.add_line(from, to, white);
        }
        view.present();
        const float expected = std::min(1.0f / d, 0.25f);
        // Each block may hold one line more or less than d gives.
        const float spread = std::min(1.0f, d / 4.0f) * float(block) / float(block * block);
        double sum = 0;
        int32_t blocks = 0;
        bool whole = true;
        for (int32_t by = block; by < size - block; by += block) {
            for (int32_t bx = block; bx < size - block; bx += block) {
                double in_block = 0;
                for (int32_t y = by; y < by + block; ++y) {
                    for (int32_t x = bx; x < bx + block; ++x) {
                        const uint8_t* p = pixel(x, y);
                        in_block += p[0] / 255.0;
                        whole = whole && (p[0] == 0 || p[0] == 255) && p[0] == p[1] && p[1] == p[2];
                    }
                }
                const double mean = in_block / (block * block);
                EXPECT_NEAR(mean, expected, spread + 0.05 * expected) << "block " << bx << "," << by;
                sum += mean;
                ++blocks;
            }
        }
        // The spacing as told at a line's own pixels runs a few percent short.
        EXPECT_NEAR(sum / blocks, expected, 0.05 * expected);
        if (d > 4) {
            EXPECT_TRUE(whole) << "whole lines";
        }
    }
}

TEST_F(RtrtFrameTest, DrawsGlyphsFromTheFontAtlasInHudPixels) {
    img_c atlas;
    const std::string path = std::string(lvx_test_data_dir) + "/../render/frame/data/font32.tga";
    ASSERT_TRUE(atlas.load(path.c_str()));
    ASSERT_TRUE(atlas.convert(OZMSDK_IMG_FORMAT_RGBA8));
    ASSERT_EQ(atlas.w(), 256);
    ASSERT_EQ(atlas.h(), 256);

    hal.begin_frame(64, 64);
    hal.set_hud_projection(0, 0, 64, 64);
    const float white[3] = {1, 1, 1}, blue[3] = {0, 0, 1};
    view.add_glyph(16, 32, 'A', 16, 16, white);
    // Twice as large: every font pixel covers 2 x 2 image pixels.
    view.add_glyph(32, 0, '7', 32, 32, blue);
    ASSERT_EQ(view.overlay[0].kind, rtrt_overlay_glyph);
    EXPECT_FLOAT_EQ(view.overlay[0].glyph[0], 0.25f);
    EXPECT_FLOAT_EQ(view.overlay[0].glyph[1], 0.5f);
    EXPECT_FLOAT_EQ(view.overlay[0].glyph[2], 0.5f);
    EXPECT_FLOAT_EQ(view.overlay[0].glyph[3], 0.75f);
    view.present();

    auto alpha = [&](int32_t character, int32_t u, int32_t v) {
        const int32_t cx = 16 * (character % 16), cy = 16 * (character / 16);
        return atlas.buf()[((size_t(cy + v) * 256) + cx + u) * 4 + 3];
    };
    int32_t covered = 0, wrong = 0;
    for (int32_t i = 0; i < 16; ++i) {
        for (int32_t j = 0; j < 16; ++j) {
            // White over black: the pixel is the alpha.
            const uint8_t a = alpha('A', j, i);
            const uint8_t* p = pixel(16 + j, 32 + i);
            wrong += p[0] != a || p[1] != a || p[2] != a;
            covered += a > 0;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(covered, 20);
    // The larger glyph: even pixels sample the font exactly, in blue only.
    wrong = 0;
    covered = 0;
    for (int32_t i = 0; i < 32; i += 2) {
        for (int32_t j = 0; j < 32; j += 2) {
            const uint8_t a = alpha('7', j / 2, i / 2);
            const uint8_t* p = pixel(32 + j, i);
            wrong += p[0] != a || p[1] != 0 || p[2] != 0;
            covered += a > 0;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(covered, 10);
    // Outside the glyphs nothing changed.
    EXPECT_EQ(pixel(8, 8)[0] + pixel(8, 60)[2], 0);
}

// The present shares the search for the unsampled pixels' stand-ins out
// over the render scene's CPU threads: every pixel of a frame with holes
// (a tenth of its pixels sampled at random, ties between nearest pixels
// among them) reads what the search on one thread gives. Each sampled
// pixel's light is its own, so equal colours name the same stand-in.
TEST_F(RtrtFrameTest, StandInsFoundOnTheScenesThreadsAreTheOneThreadSearchs) {
    constexpr int32_t width = 96, height = 64;
    hal.begin_frame(width, height);
    hal.job().scene().render_block.set_int(RENDER_CPU_THREADS, 5);
    rtrt_context_c alone;
    ASSERT_TRUE(alone.create_frame(width, height, channel_enables_t{}));
    std::mt19937 random(11);
    int32_t sampled = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (random() % 10 != 0) continue;
            const color3_t light{{float(x + 1), float(y + 1), 0.5f}};
            for (rtrt_context_c* host : {&hal.host(), &alone}) {
                host->add_color(0, FRAME_CHANNEL_LAYER0, x, y, light);
                host->sample_done(0, x, y);
            }
            ++sampled;
        }
    }
    ASSERT_GT(sampled, 0);
    ASSERT_LT(sampled, width * height);
    view.present();
    alone.frame()->update_scale(1);
    const frame_c& shared = *hal.host().frame();
    int32_t stand_ins = 0, differing = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const color3_t a = shared.get_color(FRAME_CHANNEL_LAYER0, x, y);
            const color3_t b = alone.frame()->get_color(FRAME_CHANNEL_LAYER0, x, y);
            differing += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
            stand_ins += shared.pixel_samples(x, y) == 0 && a[2] == 0.5f;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(stand_ins, width * height - sampled) << "every unsampled pixel reads a stand-in";
}

TEST_F(RtrtFrameTest, NoImageWithoutASize) {
    EXPECT_FALSE(view.create_image(0, 10));
    EXPECT_FALSE(view.create_image(10, -1));
    EXPECT_EQ(view.image, nullptr);
    view.present();  // nothing to draw into
    ASSERT_TRUE(view.create_image(5, 3));
    EXPECT_EQ(view.image->w(), 8);
    EXPECT_EQ(view.image->h(), 4);
    EXPECT_EQ(view.image->format, OZMSDK_IMG_FORMAT_RGB8);
    view.free_image();
    EXPECT_EQ(view.image, nullptr);
}

}  // namespace
