#include "render/frame/frame.h"

#include "foundation/progress.h"
#include "foundation/thread.h"
#include "testing/give_up_after.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

channel_enables_t enables_for(std::initializer_list<FRAME_CHANNEL> list) {
    channel_enables_t enables{};
    for (FRAME_CHANNEL c : list) enables.channel[c] = 1;
    return enables;
}

void expect_frame_color(const color3_t& c, float x, float y, float z) {
    EXPECT_FLOAT_EQ(c[0], x);
    EXPECT_FLOAT_EQ(c[1], y);
    EXPECT_FLOAT_EQ(c[2], z);
}

}  // namespace

TEST(Frame, StoredSizesAreMultiplesOfFourTimesTheSupersampling) {
    const struct {
        int32_t width, height, supersampling, stored_width, stored_height;
    } cases[] = {
        {641, 481, 2, 1288, 968}, {640, 480, 2, 1280, 960}, {1, 1, 1, 4, 4},
        {641, 481, 3, 1932, 1452}, {0, 5, 1, 0, 8}, {-5, 8, 2, 0, 16},
    };
    for (const auto& c : cases) {
        frame_c frame;
        EXPECT_TRUE(frame.create(FRAME_STORAGE_COMPACT, c.width, c.height, c.supersampling, nullptr));
        EXPECT_EQ(frame.width(), c.stored_width) << c.width;
        EXPECT_EQ(frame.height(), c.stored_height) << c.height;
        EXPECT_EQ(frame.supersampling(), c.supersampling);
    }
}

TEST(Frame, SizesThatCannotBeStoredGiveAnEmptyFrame) {
    frame_c frame;
    EXPECT_FALSE(frame.create(FRAME_STORAGE_FULL, INT32_MAX, 10, 3, nullptr));
    EXPECT_EQ(frame.width(), 0);
    EXPECT_EQ(frame.height(), 0);
    EXPECT_FALSE(frame.create(FRAME_STORAGE_FULL, 10, 10, 0, nullptr));
    EXPECT_EQ(frame.width(), 0);
    frame.channel(FRAME_CHANNEL_LAYER0)->add(0, 0, color3_t{1, 1, 1});
}

// A making with progress counts every piece's bytes (channels, splat
// layers, develop buffer, counts, weights), and asked to give up stops at
// the next piece, leaving a frame without any; the frame takes a layout
// again afterwards.
TEST(Frame, AMakingCountsItsBytesAndMayBeGivenUpBetweenItsPieces) {
    // 16 x 16 stored pixels, 8 x 8 output pixels, full storage: layer 0
    // (12 bytes, with its splat layer), depth (4), develop buffer (6),
    // counts (4) and weights (4).
    constexpr int64_t layer0 = 256 * 12, whole = layer0 + 64 * 12 + 256 * 4 + 256 * 6 + 256 * 4 + 256 * 4;
    const channel_enables_t enables = enables_for({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_DEPTH});
    frame_c frame;
    progress_c making;
    ASSERT_TRUE(frame.create(FRAME_STORAGE_FULL, 8, 8, 2, &enables, &making));
    EXPECT_EQ(making.total(), whole);
    EXPECT_EQ(making.done(), whole);

    give_up_after_c given_up;
    EXPECT_FALSE(frame.create(FRAME_STORAGE_FULL, 8, 8, 2, &enables, &given_up));
    EXPECT_EQ(given_up.done(), layer0);
    EXPECT_EQ(frame.width(), 0);
    EXPECT_EQ(frame.height(), 0);
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c) EXPECT_EQ(frame.channel(static_cast<FRAME_CHANNEL>(c)), nullptr);
    EXPECT_EQ(frame.develop_buffer(), nullptr);
    EXPECT_FALSE(frame.keeps_weights());

    ASSERT_TRUE(frame.create(FRAME_STORAGE_FULL, 8, 8, 2, &enables));
    frame.channel(FRAME_CHANNEL_LAYER0)->add(15, 15, color3_t{1, 2, 3});
    expect_frame_color(frame.channel(FRAME_CHANNEL_LAYER0)->get(15, 15), 1, 2, 3);
}

// A box's sums of every light layer are those of get_color pixel by
// pixel, in the same order: with supersampling, splat light, compact
// colours, and pixels without a sample that show a stand-in's.
TEST(Frame, ABoxOfLightLayersSumsAsItsPixelsRead) {
    const channel_enables_t enables = enables_for({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER3, FRAME_CHANNEL_DEPTH});
    frame_c frame;
    ASSERT_TRUE(frame.create(FRAME_STORAGE_COMPACT, 8, 8, 2, &enables));
    frame.set_filter_radius(2);
    for (int32_t y = 0; y < frame.height(); ++y)
        for (int32_t x = 0; x < frame.width(); ++x) {
            if ((x + 3 * y) % 5 == 0) continue;  // no sample: a stand-in shows
            for (FRAME_CHANNEL layer : {FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER3})
                frame.channel(layer)->add(x, y, color3_t{0.1f * float(x + 1), 0.2f + 0.05f * float(y), float(layer + 1)});
            frame.add_weight(x, y, 0.5f + 0.01f * float(x));
            frame.count_sample(x, y);
            if (x % 2 == 0 && y % 2 == 0) frame.add_splat(FRAME_CHANNEL_LAYER3, x / 2, y / 2, color3_t{0.3f, 0.7f, 0.1f});
        }
    frame.update_scale();
    color3_t sums[frame_light_layers] = {};
    frame.add_light_box(3, 11, 2, 9, sums);
    for (int32_t layer = 0; layer < frame_light_layers; ++layer) {
        color3_t expected{0, 0, 0};
        if (frame.channel(static_cast<FRAME_CHANNEL>(layer)))
            for (int32_t y = 2; y < 9; ++y)
                for (int32_t x = 3; x < 11; ++x) {
                    const color3_t c = frame.get_color(static_cast<FRAME_CHANNEL>(layer), x, y);
                    for (int i = 0; i < 3; ++i) expected[i] += c[i];
                }
        for (int i = 0; i < 3; ++i) EXPECT_EQ(sums[layer][i], expected[i]) << layer << " " << i;
    }
    EXPECT_GT(sums[FRAME_CHANNEL_LAYER3][2], 0.0f);
}

TEST(Frame, ChannelsFollowTheEnablesAndTheStorage) {
    frame_c frame;
    frame.create(FRAME_STORAGE_FULL, 8, 8, 1, nullptr);
    EXPECT_NE(frame.channel(FRAME_CHANNEL_LAYER0), nullptr);
    for (int c = 1; c < FRAME_CHANNEL_COUNT; ++c) EXPECT_EQ(frame.channel(static_cast<FRAME_CHANNEL>(c)), nullptr);

    channel_enables_t all;
    for (auto& e : all.channel) e = 0x100000000ull;  // any non-zero bit enables
    for (FRAME_STORAGE storage : {FRAME_STORAGE_FULL, FRAME_STORAGE_COMPACT}) {
        frame.create(storage, 8, 8, 1, &all);
        EXPECT_EQ(frame.storage(), storage);
        for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c) {
            const auto channel = static_cast<FRAME_CHANNEL>(c);
            const bool scalar = channel == FRAME_CHANNEL_ALPHA || channel == FRAME_CHANNEL_MATTE ||
                                channel == FRAME_CHANNEL_DEPTH || channel == FRAME_CHANNEL_MASK ||
                                channel == FRAME_CHANNEL_AO;
            ASSERT_NE(frame.channel(channel), nullptr);
            EXPECT_EQ(frame.channel(channel)->bytes_per_pixel(), scalar ? 4 : storage == FRAME_STORAGE_FULL ? 12 : 6)
                << c;
        }
        EXPECT_EQ(frame.develop_buffer()->bytes_per_pixel(), 6);
    }
}

TEST(Frame, SameLayoutOnlyForTheSameLayout) {
    const channel_enables_t enables = enables_for({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER3, FRAME_CHANNEL_DEPTH});
    frame_c frame;
    frame.create(FRAME_STORAGE_COMPACT, 641, 481, 2, &enables);
    EXPECT_TRUE(frame.same_layout(FRAME_STORAGE_COMPACT, 1288, 968, 2, &enables));
    EXPECT_FALSE(frame.same_layout(FRAME_STORAGE_FULL, 1288, 968, 2, &enables));
    EXPECT_FALSE(frame.same_layout(FRAME_STORAGE_COMPACT, 1284, 968, 2, &enables));
    EXPECT_FALSE(frame.same_layout(FRAME_STORAGE_COMPACT, 1288, 964, 2, &enables));
    EXPECT_FALSE(frame.same_layout(FRAME_STORAGE_COMPACT, 1288, 968, 1, &enables));
    EXPECT_FALSE(frame.same_layout(FRAME_STORAGE_COMPACT, 1288, 968, 2, nullptr));
    const channel_enables_t more = enables_for({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER3, FRAME_CHANNEL_DEPTH,
                                                FRAME_CHANNEL_AO});
    EXPECT_FALSE(frame.same_layout(FRAME_STORAGE_COMPACT, 1288, 968, 2, &more));
}

TEST(Frame, CreateLikeCopiesTheChannelSetAtSupersamplingOne) {
    const channel_enables_t enables = enables_for({FRAME_CHANNEL_LAYER2, FRAME_CHANNEL_NORMAL});
    frame_c source;
    source.create(FRAME_STORAGE_COMPACT, 640, 480, 3, &enables);
    frame_c preview;
    preview.create_like(FRAME_STORAGE_FULL, 161, 121, source);
    EXPECT_TRUE(preview.same_layout(FRAME_STORAGE_FULL, 164, 124, 1, &enables));
}

TEST(Frame, ClearZeroesSumsAndCountButNotTheDevelopBuffer) {
    const channel_enables_t enables = enables_for({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_MASK});
    frame_c frame;
    frame.create(FRAME_STORAGE_FULL, 4, 4, 1, &enables);
    frame.channel(FRAME_CHANNEL_LAYER0)->add(1, 1, color3_t{1, 2, 3});
    frame.channel(FRAME_CHANNEL_MASK)->add_scalar(2, 2, 1);
    frame.develop_buffer()->set_packed(3, 3, color3_t{1, 1, 1});
    frame.count_sample();
    frame.clear();
    EXPECT_EQ(frame.total_samples(), 0u);
    expect_frame_color(frame.channel(FRAME_CHANNEL_LAYER0)->get(1, 1), 0, 0, 0);
    EXPECT_EQ(frame.channel(FRAME_CHANNEL_MASK)->get_scalar(2, 2), 0.0f);
    expect_frame_color(frame.develop_buffer()->get_packed(3, 3), 1, 1, 1);
}

TEST(Frame, ReadersApplyTheDisplayScale) {
    const channel_enables_t enables = enables_for({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_NORMAL, FRAME_CHANNEL_DEPTH});
    frame_c frame;
    frame.create(FRAME_STORAGE_FULL, 100, 100, 1, &enables);
    frame.update_scale();
    EXPECT_EQ(frame.display_scale(), 0.0f);
    for (int i = 0; i < 20000; ++i) frame.count_sample();
    frame.update_scale();
    EXPECT_EQ(frame.display_scale(), 0.5f);

    frame.channel(FRAME_CHANNEL_LAYER0)->add(5, 5, color3_t{2, 4, 6});
    frame.channel(FRAME_CHANNEL_NORMAL)->add(5, 5, color3_t{1, 1, 1});
    frame.channel(FRAME_CHANNEL_DEPTH)->add_scalar(5, 5, 3);
    expect_frame_color(frame.get_color(FRAME_CHANNEL_LAYER0, 5, 5), 1, 2, 3);
    expect_frame_color(frame.get_aux_color(FRAME_CHANNEL_NORMAL, 5, 5), 0.5f, 0.5f, 0.5f);
    expect_frame_color(frame.get_scalar(FRAME_CHANNEL_DEPTH, 5, 5), 1.5f, 1.5f, 1.5f);
    expect_frame_color(frame.get_color(FRAME_CHANNEL_LAYER4, 5, 5), 0, 0, 0);  // not created
}

// Each pixel is divided by what it received itself: the other channels by
// its own count, the colour by the weight its own and its neighbours'
// counts bring under the colour's filter; samples counted without a pixel
// add their even share to both.
TEST(Frame, EachPixelIsTheMeanOfItsOwnSamples) {
    const channel_enables_t enables = enables_for({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_NORMAL, FRAME_CHANNEL_DEPTH});
    const struct {
        int32_t x, y;
        int32_t count;         // own samples
        float even;            // evenly counted samples per pixel
        color3_t colour;       // sums
        float depth;
        color3_t expected;     // colour / (count + even)
        float expected_depth;  // depth / (count + even)
    } cases[] = {
        {0, 0, 1, 0, {2, 4, 6}, 3, {2, 4, 6}, 3},
        {1, 0, 3, 0, {3, 6, 9}, 3, {1, 2, 3}, 1},
        {3, 3, 0, 0, {0, 0, 0}, 0, {0, 0, 0}, 0},  // no sample yet: black
        {1, 2, 2, 2, {8, 8, 8}, 8, {2, 2, 2}, 2},  // own and even samples
    };
    for (const auto& c : cases) {
        frame_c frame;
        frame.create(FRAME_STORAGE_FULL, 4, 4, 1, &enables);
        for (int32_t k = 0; k < c.count; ++k) frame.count_sample(c.x, c.y);
        for (int32_t k = 0; k < int32_t(c.even * 16); ++k) frame.count_sample();
        frame.update_scale();
        frame.channel(FRAME_CHANNEL_LAYER0)->add(c.x, c.y, c.colour);
        frame.channel(FRAME_CHANNEL_NORMAL)->add(c.x, c.y, color3_t{c.depth, c.depth, c.depth});
        frame.channel(FRAME_CHANNEL_DEPTH)->add_scalar(c.x, c.y, c.depth);
        EXPECT_EQ(frame.total_samples(), uint64_t(c.count + c.even * 16));
        expect_frame_color(frame.get_color(FRAME_CHANNEL_LAYER0, c.x, c.y), c.expected[0], c.expected[1], c.expected[2]);
        expect_frame_color(frame.get_aux_color(FRAME_CHANNEL_NORMAL, c.x, c.y), c.expected_depth, c.expected_depth,
                           c.expected_depth);
        expect_frame_color(frame.get_scalar(FRAME_CHANNEL_DEPTH, c.x, c.y), c.expected_depth, c.expected_depth,
                           c.expected_depth);
    }

    // A file that kept no weights: each pixel takes what the counts bring in
    // expectation. A tent of radius 1 centred evenly over a pixel leaves 3/4
    // of itself in the pixel's column and 1/8 in each next one (per axis):
    // 9/16 on the pixel, 3/32 on each side neighbour, 1/64 on each corner.
    // The filter folds at the frame's edge: what falls beyond it lands on
    // the pixel's mirror image, so the border's weights are whole too.
    // Every pixel of a 16 x 16 frame took one sample, pixel (5, 5) two.
    frame_c tent;
    tent.create(FRAME_STORAGE_FULL, 8, 8, 2, nullptr);
    tent.set_filter_radius(1);
    std::vector<uint32_t> ones(16 * 16, 1);
    ones[5 * 16 + 5] = 2;
    tent.restore_counts(16 * 16 + 1, 0, ones.data());
    tent.update_scale();
    const struct {
        int32_t x, y;
        float weight;
    } tents[] = {{5, 5, 1 + 9.0f / 16}, {6, 5, 1 + 3.0f / 32}, {5, 4, 1 + 3.0f / 32}, {4, 4, 1 + 1.0f / 64},
                 {8, 8, 1}, {0, 8, 1}, {0, 0, 1}, {15, 15, 1}};
    for (const auto& t : tents) EXPECT_NEAR(tent.pixel_weight(t.x, t.y), t.weight, 1e-5f) << t.x << ", " << t.y;
    tent.channel(FRAME_CHANNEL_LAYER0)->add(5, 5, color3_t{1, 2, 3});
    expect_frame_color(tent.get_color(FRAME_CHANNEL_LAYER0, 5, 5), 16.0f / 25, 32.0f / 25, 48.0f / 25);
    // Weights the samples gave are taken as they come.
    tent.add_weight(5, 5, 0.5f);
    EXPECT_NEAR(tent.pixel_weight(5, 5), 1.5f + 9.0f / 16, 1e-5f);
    // Without a radius the counts are the weights; restored elsewhere to
    // the same total: (5, 5) has one sample, (6, 6) two.
    tent.set_filter_radius(0);
    EXPECT_EQ(tent.pixel_weight(5, 5), 2.0f);
    std::vector<uint32_t> moved(16 * 16, 1);
    moved[6 * 16 + 6] = 2;
    tent.restore_counts(tent.total_samples(), 0, moved.data());
    EXPECT_EQ(tent.pixel_weight(5, 5), 1.0f);
    EXPECT_EQ(tent.pixel_weight(6, 6), 2.0f);
    // A radius that begins to spread takes the counts as the weights so far:
    // those samples stayed in their pixels.
    tent.set_filter_radius(2);
    EXPECT_EQ(tent.pixel_weight(6, 6), 2.0f);
    tent.add_weight(6, 6, 0.25f);
    EXPECT_EQ(tent.pixel_weight(6, 6), 2.25f);

    // Compact storage: the block's shared chromaticity, each pixel its own
    // luminance over its own count. (1, 1, 1) once at (0, 0) and (3, 1, 3)
    // twice at (1, 1) give the block the chromaticity of (7, 3, 7); both
    // pixels read 1 in Y.
    frame_c compact;
    compact.create(FRAME_STORAGE_COMPACT, 4, 4, 1, nullptr);
    compact.channel(FRAME_CHANNEL_LAYER0)->add(0, 0, color3_t{1, 1, 1});
    compact.count_sample(0, 0);
    for (int k = 0; k < 2; ++k) {
        compact.channel(FRAME_CHANNEL_LAYER0)->add(1, 1, color3_t{3, 1, 3});
        compact.count_sample(1, 1);
    }
    compact.update_scale();
    expect_frame_color(compact.get_color(FRAME_CHANNEL_LAYER0, 0, 0), 7.0f / 3, 1, 7.0f / 3);
    expect_frame_color(compact.get_color(FRAME_CHANNEL_LAYER0, 1, 1), 7.0f / 3, 1, 7.0f / 3);
    // Clearing empties the counts with the sums.
    compact.clear();
    compact.update_scale();
    EXPECT_EQ(compact.pixel_samples(1, 1), 0u);
    EXPECT_EQ(compact.pixel_weight(1, 1), 0.0f);
}

// Within the first pass a pixel without a sample of its own shows the
// camera part of the nearest pixel that has one (and its auxiliary
// channels), with its own light from light subpaths; the sums and counts
// stay as they are, and once every pixel has a sample each shows its own.
TEST(Frame, APixelWithoutASampleShowsItsNearestSampledPixel) {
    const channel_enables_t enables =
        enables_for({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER2, FRAME_CHANNEL_NORMAL, FRAME_CHANNEL_DEPTH});
    for (const int32_t s : {1, 2}) {
        SCOPED_TRACE("supersampling " + std::to_string(s));
        frame_c frame;
        frame.create(FRAME_STORAGE_FULL, 8, 8, s, &enables);
        if (s > 1) frame.set_filter_radius(s);
        const int32_t w = frame.width();
        // Two pixels with samples: a, at (1, 1), two of them, b, at
        // (w - 2, w - 2), one.
        const int32_t a = 1, b = w - 2;
        const auto sample = [&](int32_t x, int32_t y, float v) {
            frame.channel(FRAME_CHANNEL_LAYER0)->add(x, y, color3_t{v, v, v});
            frame.channel(FRAME_CHANNEL_LAYER2)->add(x, y, color3_t{2 * v, 2 * v, 2 * v});
            frame.channel(FRAME_CHANNEL_NORMAL)->add(x, y, color3_t{v, 0, 0});
            frame.channel(FRAME_CHANNEL_DEPTH)->add_scalar(x, y, v);
            frame.add_weight(x, y, 1);  // with supersampling, as the filter would give
            frame.count_sample(x, y);
        };
        sample(a, a, 3);
        sample(a, a, 5);
        sample(b, b, 7);
        // Light subpaths' light at the output pixel of (0, w - 1).
        frame.add_splat(FRAME_CHANNEL_LAYER0, 0, w / s - 1, color3_t{1, 1, 1});
        frame.update_scale();
        const float splat = float((w / s) * (w / s)) / 3;  // output pixels / samples
        const struct {
            int32_t x, y;
            float camera;  // layer 0's camera part
            float light;
        } cases[] = {
            {a, a, 4, 0}, {b, b, 7, 0},                 // their own
            {0, 0, 4, 0}, {w - 1, w - 1, 7, 0},         // nearer a, nearer b
            {a + 1, a, 4, 0}, {b, b - 1, 7, 0},         // next to either
            {0, w - 1, 4, splat},                       // as near to both: either, with its own light
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
            const float layer0 = frame.get_color(FRAME_CHANNEL_LAYER0, c.x, c.y)[1] - c.light;
            if (c.x == 0 && c.y == w - 1) {
                EXPECT_TRUE(std::fabs(layer0 - 4) < 1e-5f || std::fabs(layer0 - 7) < 1e-5f) << layer0;
                continue;
            }
            EXPECT_FLOAT_EQ(layer0, c.camera);
            EXPECT_FLOAT_EQ(frame.get_color(FRAME_CHANNEL_LAYER2, c.x, c.y)[1], 2 * c.camera);
            EXPECT_FLOAT_EQ(frame.get_aux_color(FRAME_CHANNEL_NORMAL, c.x, c.y)[0], c.camera);
            EXPECT_FLOAT_EQ(frame.get_scalar(FRAME_CHANNEL_DEPTH, c.x, c.y)[0], c.camera);
        }
        // The frame keeps what the samples brought: no sums or counts moved.
        EXPECT_EQ(frame.channel(FRAME_CHANNEL_LAYER0)->get(0, 0)[1], 0.0f);
        EXPECT_EQ(frame.pixel_samples(0, 0), 0u);
        EXPECT_EQ(frame.total_samples(), 3u);
        if (s > 1) {
            // A weight the filter gave without a sample of the pixel's own
            // makes the pixel show its own light.
            frame.channel(FRAME_CHANNEL_LAYER0)->add(0, 0, color3_t{0.5f, 0.5f, 0.5f});
            frame.add_weight(0, 0, 0.25f);
            frame.update_scale();
            EXPECT_FLOAT_EQ(frame.get_color(FRAME_CHANNEL_LAYER0, 0, 0)[1], 2);
            EXPECT_FLOAT_EQ(frame.get_scalar(FRAME_CHANNEL_DEPTH, 0, 0)[0], 4);  // its count is still 0
        }
        // A sample that came after the update is the pixel's own at once.
        sample(0, 0, 9);
        EXPECT_FLOAT_EQ(frame.get_scalar(FRAME_CHANNEL_DEPTH, 0, 0)[0], 9);
        // Every pixel with a sample: each its own, black where it brought none.
        for (int32_t y = 0; y < w; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (frame.pixel_samples(x, y) == 0) sample(x, y, 0);
        frame.update_scale();
        EXPECT_EQ(frame.get_scalar(FRAME_CHANNEL_DEPTH, a + 1, a)[0], 0.0f);
        EXPECT_FLOAT_EQ(frame.get_scalar(FRAME_CHANNEL_DEPTH, a, a)[0], 4);
        // Cleared, nothing stands in until samples come again.
        frame.clear();
        frame.update_scale();
        EXPECT_EQ(frame.get_scalar(FRAME_CHANNEL_DEPTH, a + 1, a)[0], 0.0f);
        sample(w - 1, 0, 6);
        frame.update_scale();
        EXPECT_FLOAT_EQ(frame.get_scalar(FRAME_CHANNEL_DEPTH, a + 1, a)[0], 6);
    }
    // Samples counted evenly (older files, a thumbnail of averages) give
    // every pixel its share: each shows its own.
    frame_c even;
    even.create(FRAME_STORAGE_FULL, 4, 4, 1, &enables);
    even.channel(FRAME_CHANNEL_DEPTH)->add_scalar(1, 1, 16);
    for (int32_t k = 0; k < 16; ++k) even.count_sample();
    even.update_scale();
    EXPECT_EQ(even.get_scalar(FRAME_CHANNEL_DEPTH, 0, 0)[0], 0.0f);
    EXPECT_EQ(even.get_scalar(FRAME_CHANNEL_DEPTH, 1, 1)[0], 16.0f);
}

TEST(Frame, MixLightLayers) {
    const channel_enables_t enables = enables_for({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER1, FRAME_CHANNEL_LAYER2});
    frame_c frame;
    frame.create(FRAME_STORAGE_FULL, 4, 4, 1, &enables);
    frame.count_sample();
    frame.update_scale();  // 16 pixels, 1 sample
    frame.channel(FRAME_CHANNEL_LAYER0)->add(0, 0, color3_t{1, 1, 1});
    frame.channel(FRAME_CHANNEL_LAYER1)->add(0, 0, color3_t{2, 2, 2});
    frame.channel(FRAME_CHANNEL_LAYER2)->add(0, 0, color3_t{4, 4, 4});

    const auto rgb_of_xyz = [](float x, float y, float z) {
        color3_t rgb;
        xyz_to_rgb(rgb, color3_t{x, y, z});
        return rgb;
    };
    const auto expect_rgb = [](const color3_t& got, const color3_t& want) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << i;
    };
    expect_rgb(frame.mix_light_layers(0, 0, nullptr, nullptr), rgb_of_xyz(16, 16, 16));

    bool flags[frame_light_layers] = {true, false, true};
    expect_rgb(frame.mix_light_layers(0, 0, flags, nullptr), rgb_of_xyz(80, 80, 80));
    flags[0] = false;
    flags[5] = true;  // a layer the frame lacks adds nothing
    expect_rgb(frame.mix_light_layers(0, 0, flags, nullptr), rgb_of_xyz(64, 64, 64));

    color3_t tints[frame_light_layers];
    for (auto& t : tints) t = {1, 1, 1};
    tints[0] = {0.5f, 1, 0};
    tints[2] = {0, 0, 2};
    expect_rgb(frame.mix_light_layers(0, 0, nullptr, tints), rgb_of_xyz(8, 16, 0));
    flags[0] = true;
    expect_rgb(frame.mix_light_layers(0, 0, flags, tints), rgb_of_xyz(8, 16, 128));
}

namespace {

// Workers adding integer-valued colours to the same pixels at once: float
// sums of small integers are exact, so any lost update shows.
struct accumulate_job_t {
    frame_c* frame;
    int32_t worker;
    static constexpr int adds = 40000;
};

uintptr_t accumulate(void* argument) {
    const auto* job = static_cast<accumulate_job_t*>(argument);
    frame_c& frame = *job->frame;
    frame_channel_c& layer = *frame.channel(FRAME_CHANNEL_LAYER0);
    frame_channel_c& alpha = *frame.channel(FRAME_CHANNEL_ALPHA);
    for (int i = 0; i < accumulate_job_t::adds; ++i) {
        // Half the adds alternate between pixels (0, 0) and (1, 0); the rest
        // walk the frame below row 0.
        const int32_t x = i % 2 ? (i / 2 + 5 * job->worker) % frame.width() : i % 4 / 2;
        const int32_t y = i % 2 ? 1 + (i / 2 / frame.width()) % (frame.height() - 1) : 0;
        layer.add(x, y, color3_t{4, 1, 8});
        alpha.add_scalar(x, y, 1);
        frame.count_sample();
    }
    return 0;
}

}  // namespace

TEST(Frame, ConcurrentAddsFromEightWorkersLoseNothing) {
    const channel_enables_t enables = enables_for({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_ALPHA});
    for (FRAME_STORAGE storage : {FRAME_STORAGE_FULL, FRAME_STORAGE_COMPACT}) {
        frame_c frame;
        frame.create(storage, 32, 16, 1, &enables);
        std::vector<accumulate_job_t> jobs;
        for (int32_t w = 0; w < 8; ++w) jobs.push_back({&frame, w});
        std::vector<thread_handle_t> threads;
        for (auto& job : jobs) threads.push_back(create_thread(accumulate, &job));
        for (thread_handle_t t : threads) {
            ASSERT_NE(t, nullptr);
            join_thread(t);
            close_thread(t);
        }

        const int64_t total = 8 * accumulate_job_t::adds;
        EXPECT_EQ(frame.total_samples(), static_cast<uint64_t>(total));
        // Per 2 x 2 block the stored X and Z sums are whole numbers; compact
        // reads spread them over the pixels by luminance with some rounding.
        int64_t sum[3] = {}, alpha = 0;
        for (int32_t by = 0; by < frame.height(); by += 2)
            for (int32_t bx = 0; bx < frame.width(); bx += 2) {
                double block[3] = {};
                for (int32_t y = by; y < by + 2; ++y)
                    for (int32_t x = bx; x < bx + 2; ++x) {
                        const color3_t c = frame.channel(FRAME_CHANNEL_LAYER0)->get(x, y);
                        for (int i = 0; i < 3; ++i) block[i] += c[i];
                        alpha += std::llround(frame.channel(FRAME_CHANNEL_ALPHA)->get_scalar(x, y));
                    }
                for (int i = 0; i < 3; ++i) sum[i] += std::llround(block[i]);
            }
        EXPECT_EQ(alpha, total);
        EXPECT_EQ(sum[0], 4 * total) << storage;
        EXPECT_EQ(sum[1], total) << storage;
        EXPECT_EQ(sum[2], 8 * total) << storage;
        // Row 0 only takes the alternating adds: a quarter of all to each pixel.
        EXPECT_EQ(frame.channel(FRAME_CHANNEL_ALPHA)->get_scalar(0, 0), total / 4);
        EXPECT_EQ(frame.channel(FRAME_CHANNEL_LAYER0)->get(1, 0)[1], total / 4);
    }
}

namespace {

// Workers giving the pixels of a 64 x 64 frame their first sample, in a
// scattered order (the pixel's number plus 1 in every component), each
// worker every fourth of the order's places from..to.
struct first_pass_job_t {
    frame_c* frame;
    int32_t worker;
    int32_t from, to;
    static constexpr int32_t workers = 4, side = 64, pixels = side * side;
};

int32_t scattered(int32_t k) { return int32_t((int64_t(k) * 2654435761u) % first_pass_job_t::pixels); }

uintptr_t first_pass(void* argument) {
    const auto* job = static_cast<first_pass_job_t*>(argument);
    for (int32_t k = job->from + job->worker; k < job->to; k += first_pass_job_t::workers) {
        const int32_t i = scattered(k);
        const auto v = float(i + 1);
        const int32_t x = i % first_pass_job_t::side, y = i / first_pass_job_t::side;
        job->frame->channel(FRAME_CHANNEL_LAYER0)->add(x, y, color3_t{v, v, v});
        job->frame->count_sample(x, y);
    }
    return 0;
}

void run_first_pass(frame_c& frame, int32_t from, int32_t to, const std::function<void()>& meanwhile) {
    std::vector<first_pass_job_t> jobs;
    for (int32_t w = 0; w < first_pass_job_t::workers; ++w) jobs.push_back({&frame, w, from, to});
    std::vector<thread_handle_t> threads;
    for (auto& job : jobs) threads.push_back(create_thread(first_pass, &job));
    meanwhile();
    for (thread_handle_t t : threads) {
        ASSERT_NE(t, nullptr);
        join_thread(t);
        close_thread(t);
    }
}

}  // namespace

// What the display reads within a first pass, also while workers add: each
// pixel shows its own sample or that of a pixel that has one (stand-ins
// keep their samples), or black for the instant between a pixel's sum and
// its count; never anything else.
TEST(Frame, AFirstPassReadWhileWorkersAddShowsOnlyPixelsWithSamples) {
    constexpr int32_t side = first_pass_job_t::side, pixels = first_pass_job_t::pixels;
    frame_c frame;
    frame.create(FRAME_STORAGE_FULL, side, side, 1, nullptr);
    int64_t wrong = 0, stood_in = 0;
    const auto read_all = [&] {
        frame.update_scale(3);  // the search shared out, as a develop's
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x) {
                const float v = frame.get_color(FRAME_CHANNEL_LAYER0, x, y)[1];
                if (v == 0) continue;
                const auto i = int32_t(v) - 1;
                const bool whole = v == float(i + 1) && i >= 0 && i < pixels;
                wrong += !whole || frame.pixel_samples(i % side, i / side) == 0;
                stood_in += whole && i != y * side + x;
            }
    };
    // A fifth of the pass, then read: four in five pixels stand in.
    run_first_pass(frame, 0, pixels / 5, [] {});
    read_all();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(stood_in, pixels - pixels / 5);
    // The rest while the display reads.
    run_first_pass(frame, pixels / 5, pixels, [&] {
        for (int32_t round = 0; round < 100 && frame.total_samples() < uint64_t(pixels); ++round) read_all();
    });
    EXPECT_EQ(wrong, 0);
    frame.update_scale();
    for (int32_t i = 0; i < pixels; ++i)
        ASSERT_EQ(frame.get_color(FRAME_CHANNEL_LAYER0, i % side, i / side)[1], float(i + 1)) << i;
}
