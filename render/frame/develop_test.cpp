/*
 * Tests develop_frame end to end on small frames built by develop_fixture_t, which makes
 * full-storage frames with one counted sample per stored pixel and develops into an image of the
 * stored size divided by the supersampling. Light goes in through add_rgb, so a pixel read back
 * with the identity tonemap should give the RGB that went in. The tests cover the output formats
 * and byte orders, auxiliary channels, light-layer mixing, refusals, worker and band counts,
 * supersampled box averages, outlier filtering, bloom and glare, the overlays, emptied frames,
 * progress with cancelling, and per-pixel sample means.
 */
#include "render/frame/develop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "foundation/progress.h"
#include "render/material/map.h"
#include "render/material/submap_testing.h"

namespace {

channel_enables_t enables_of(std::initializer_list<FRAME_CHANNEL> list) {
    channel_enables_t enables{};
    // Unlisted channels stay 0 from the value initialisation; a channel listed twice is just set
    // again.
    for (FRAME_CHANNEL c : list) enables.channel[c] = 1;
    return enables;
}

// A frame whose display scale is 1 once developed: one sample per stored pixel.
void count_one_sample_per_pixel(frame_c& frame) {
    // frame.width() and height() are the stored, supersampled size, so each stored pixel gets
    // exactly one sample; int64 keeps the product from overflowing.
    for (int64_t i = 0; i < int64_t{frame.width()} * frame.height(); ++i) frame.count_sample();
}

// Adds a colour given in the renderer's RGB to a light layer.
void add_rgb(frame_c& frame, FRAME_CHANNEL layer, int32_t x, int32_t y, float r, float g, float b) {
    color3_t xyz;
    // The channel takes components through rgb_to_xyz, so a develop that turns them back gives r,
    // g, b again.
    rgb_to_xyz(xyz, color3_t{r, g, b});
    frame.channel(layer)->add(x, y, xyz);
}

// settings.tonemap points at this object's own tonemap member, so a fixture has to stay where it
// was built.
struct develop_fixture_t {
    tonemap_c tonemap;
    develop_settings_t settings;
    frame_c frame;

    develop_fixture_t(int32_t width, int32_t height, int32_t supersampling,
                      std::initializer_list<FRAME_CHANNEL> channels) {
        // Set before the frame is filled so that every develop from this fixture uses the
        // fixture's tonemap.
        settings.tonemap = &tonemap;
        const channel_enables_t enables = enables_of(channels);
        frame.create(FRAME_STORAGE_FULL, width, height, supersampling, &enables);
        count_one_sample_per_pixel(frame);
    }

    // A tonemap that leaves grey values as they are: linear, gamma 1, no vignetting.
    void make_tonemap_identity(TONEMAP_SET set = TONEMAP_SET_MAIN) {
        // Linear operator, gamma 100 (1.0) and no vignetting, so grey values pass through
        // unchanged.
        tonemap.tone[set].set_int(TONE_OPERATOR, TONEMAP_LINEAR);
        tonemap.tone[set].set_int(TONE_GAMMA, 100);
        tonemap.lens[set].set_int(TONEMAP_LENS_USE_VIGNETTING, 0);
    }

    // Bloom and glare at full strength, through an open round aperture.
    void use_bloom_and_glare(bool bloom, bool glare) {
        pblock_c& lens = tonemap.lens[TONEMAP_SET_MAIN];
        // The parameters are whole percentages: 100 is full strength.
        lens.set_int(TONEMAP_LENS_USE_BLOOM, bloom);
        lens.set_int(TONEMAP_LENS_BLOOM, 100);
        lens.set_int(TONEMAP_LENS_USE_GLARE, glare);
        lens.set_int(TONEMAP_LENS_GLARE, 100);
        // A constant submap of 1 with MAP_ACTIVE set makes the aperture map open everywhere.
        auto* aperture = static_cast<lvx_map_c*>(lens.custom_data(TONEMAP_LENS_APERTURE));
        aperture->submap = std::make_unique<test_submap_c>(test_submap_c::constant(1.0f));
        aperture->factor_block.set_int(MAP_ACTIVE, 1);
    }

    img_c develop(int32_t format, FRAME_CHANNEL channel = FRAME_CHANNEL_LAYER0, const render_stats_t* stats = nullptr,
                  TONEMAP_SET set = TONEMAP_SET_MAIN) {
        // The image matches the develop's output size, the stored size divided by the
        // supersampling.
        img_c image(frame.width() / frame.supersampling(), frame.height() / frame.supersampling(), format, 1, 1,
                    nullptr);
        // The image is returned even when the develop fails; the EXPECT marks the test as failed.
        EXPECT_TRUE(develop_frame(settings, frame, image, channel, stats, set));
        return image;
    }
};

const uint8_t* rgb8_at(const img_c& image, int32_t x, int32_t y) {
    return image.buf() + (size_t(y) * image.w() + x) * 3;
}

// The three components of pixel (x, y), red first, scaled to [0, 1].
color3_t read_pixel(const img_c& image, int32_t x, int32_t y) {
    const size_t index = size_t(y) * image.w() + x;
    color3_t c{};
    if (image.format == OZMSDK_IMG_FORMAT_RGB8) {
        const uint8_t* p = image.buf() + index * 3;
        // RGB8 bytes run blue, green, red, so the order is turned round here.
        return {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f};
    }
    if (image.format == OZMSDK_IMG_FORMAT_RGB16) {
        uint16_t v[3];
        std::memcpy(v, image.buf() + index * 6, sizeof v);
        // RGB16 words run red first and span 0..65535.
        return {v[0] / 65535.0f, v[1] / 65535.0f, v[2] / 65535.0f};
    }
    std::memcpy(c.v, image.buf() + index * 12, sizeof c.v);
    return c;
}

// The default tolerance, 0.006, is about 1.5 steps of an 8-bit value.
void expect_pixel(const img_c& image, int32_t x, int32_t y, float r, float g, float b, float tolerance = 0.006f) {
    const color3_t c = read_pixel(image, x, y);
    EXPECT_NEAR(c[0], r, tolerance) << "format " << image.format << " at " << x << "," << y;
    EXPECT_NEAR(c[1], g, tolerance) << "format " << image.format << " at " << x << "," << y;
    EXPECT_NEAR(c[2], b, tolerance) << "format " << image.format << " at " << x << "," << y;
}

}  // namespace

TEST(Develop, EightBitPixelsAreBlueFirstAndWiderOnesRedFirst) {
    develop_fixture_t f(4, 4, 1, {FRAME_CHANNEL_LAYER0});
    add_rgb(f.frame, FRAME_CHANNEL_LAYER0, 1, 2, 0.25f, 0.5f, 0.75f);

    const img_c rgb8 = f.develop(OZMSDK_IMG_FORMAT_RGB8);
    const uint8_t* p = rgb8_at(rgb8, 1, 2);
    // 0.75 * 255 = 191.25 is stored as 191 and 0.25 * 255 = 63.75 as 63; the test allows one step.
    EXPECT_NEAR(p[0], 191, 1);  // blue
    EXPECT_NEAR(p[1], 127, 1);
    EXPECT_NEAR(p[2], 63, 1);  // red

    const img_c rgb16 = f.develop(OZMSDK_IMG_FORMAT_RGB16);
    uint16_t v[3];
    // (2 * 4 + 1) is pixel (1, 2) of the 4-wide image, at 6 bytes per RGB16 pixel.
    std::memcpy(v, rgb16.buf() + (2 * 4 + 1) * 6, sizeof v);
    EXPECT_NEAR(v[0], 16384, 40);  // red
    EXPECT_NEAR(v[1], 32768, 40);
    EXPECT_NEAR(v[2], 49151, 40);  // blue

    const img_c rgb32f = f.develop(OZMSDK_IMG_FORMAT_RGB32F);
    float c[3];
    std::memcpy(c, rgb32f.buf() + (2 * 4 + 1) * 12, sizeof c);
    EXPECT_NEAR(c[0], 0.25f, 0.001f);  // red
    EXPECT_NEAR(c[1], 0.5f, 0.001f);
    EXPECT_NEAR(c[2], 0.75f, 0.001f);

    // Pixel (0, 0) got no light, so it is black in every format.
    for (const img_c* image : {&rgb8, &rgb16, &rgb32f}) expect_pixel(*image, 0, 0, 0, 0, 0);
}

TEST(Develop, FloatImagesKeepUntonemappedLightAboveOne) {
    develop_fixture_t f(4, 4, 1, {FRAME_CHANNEL_LAYER0});
    f.settings.light_layers = true;
    // An ISO of 1600 drives red to 1.0 in the 8-bit image, yet the float image still reads 3.0.
    f.tonemap.tone[TONEMAP_SET_MAIN].set_int(TONE_ISO_FILM, 1600);  // would saturate any tonemapped pixel
    add_rgb(f.frame, FRAME_CHANNEL_LAYER0, 0, 0, 3.0f, 0.5f, 0.01f);

    expect_pixel(f.develop(OZMSDK_IMG_FORMAT_RGB32F), 0, 0, 3.0f, 0.5f, 0.01f, 0.003f);
    const color3_t mapped = read_pixel(f.develop(OZMSDK_IMG_FORMAT_RGB8), 0, 0);
    EXPECT_FLOAT_EQ(mapped[0], 1.0f);
    // Blue went in at 0.01; reading above 0.3 shows the 8-bit path is tonemapped, not merely
    // clamped.
    EXPECT_GT(mapped[2], 0.3f);  // tonemapped, not just clamped
}

TEST(Develop, AuxiliaryChannelsComeOutClampedAndNeverTonemapped) {
    develop_fixture_t f(4, 4, 1, {FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_DEPTH, FRAME_CHANNEL_NORMAL});
    f.settings.light_layers = true;
    // Faux colour and a high ISO would change any tonemapped pixel, so unchanged values show
    // auxiliary channels skip tonemapping.
    f.tonemap.tone[TONEMAP_SET_MAIN].set_int(TONE_OPERATOR, TONEMAP_FAUX_COLOR);
    f.tonemap.tone[TONEMAP_SET_MAIN].set_int(TONE_ISO_FILM, 800);
    f.frame.channel(FRAME_CHANNEL_DEPTH)->add_scalar(0, 0, 0.5f);
    f.frame.channel(FRAME_CHANNEL_DEPTH)->add_scalar(1, 0, 2.0f);
    f.frame.channel(FRAME_CHANNEL_NORMAL)->add(0, 1, color3_t{0.2f, 1.5f, 0.6f});

    for (int32_t format : {OZMSDK_IMG_FORMAT_RGB8, OZMSDK_IMG_FORMAT_RGB16}) {
        const img_c depth = f.develop(format, FRAME_CHANNEL_DEPTH);
        expect_pixel(depth, 0, 0, 0.5f, 0.5f, 0.5f);
        expect_pixel(depth, 1, 0, 1.0f, 1.0f, 1.0f);
        // Pixel (2, 0) got no depth, so it reads 0; the depth of 2.0 clamps to 1 in both integer
        // formats.
        expect_pixel(depth, 2, 0, 0.0f, 0.0f, 0.0f);
        expect_pixel(f.develop(format, FRAME_CHANNEL_NORMAL), 0, 1, 0.2f, 1.0f, 0.6f);
    }
    // The float image keeps the unclamped depth of 2.0.
    expect_pixel(f.develop(OZMSDK_IMG_FORMAT_RGB32F, FRAME_CHANNEL_DEPTH), 1, 0, 2.0f, 2.0f, 2.0f, 0.002f);
}

TEST(Develop, WithoutLightLayersOnlyLayerZeroCountsUntintedAndClamped) {
    develop_fixture_t f(4, 4, 1, {FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER1});
    pblock_c& layer0 = f.tonemap.current.layer(TONEMAP_SET_MAIN, 0);
    layer0.set_float(LAYER_POWER, 10.0f);
    layer0.set_float(LAYER_RED, 0.0f);
    f.tonemap.tone[TONEMAP_SET_MAIN].set_int(TONE_ISO_FILM, 1600);
    add_rgb(f.frame, FRAME_CHANNEL_LAYER0, 0, 0, 0.3f, 1.7f, 0.3f);
    add_rgb(f.frame, FRAME_CHANNEL_LAYER1, 0, 0, 0.4f, 0.0f, 0.0f);

    // With light layers off, the power of 10, the zero red level, layer 1's light and the ISO all
    // leave the pixel as layer 0's RGB, with green 1.7 clamped to 1.
    expect_pixel(f.develop(OZMSDK_IMG_FORMAT_RGB8), 0, 0, 0.3f, 1.0f, 0.3f);
}

TEST(Develop, LightLayersMixByPowerTintAndActiveSwitch) {
    develop_fixture_t f(4, 4, 1, {FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER1, FRAME_CHANNEL_LAYER2});
    f.settings.light_layers = true;
    f.make_tonemap_identity();
    tonemap_keyframe_c& blend = f.tonemap.current;
    // A master gain of 50 scales every layer by 0.5, and layer 1's power of 200 by 2 on top of
    // that.
    blend.master[TONEMAP_SET_MAIN].set_float(MASTER_POWER_GAIN, 50.0f);
    blend.layer(TONEMAP_SET_MAIN, 1).set_float(LAYER_POWER, 200.0f);
    blend.layer(TONEMAP_SET_MAIN, 2).set_int(LAYER_ACTIVE, 0);
    add_rgb(f.frame, FRAME_CHANNEL_LAYER0, 0, 0, 0.2f, 0.2f, 0.2f);
    add_rgb(f.frame, FRAME_CHANNEL_LAYER1, 0, 0, 0.3f, 0.3f, 0.3f);
    add_rgb(f.frame, FRAME_CHANNEL_LAYER2, 0, 0, 0.5f, 0.5f, 0.5f);

    // 0.5 x 0.2 + 0.5 x 2 x 0.3; layer 2 is switched off.
    expect_pixel(f.develop(OZMSDK_IMG_FORMAT_RGB32F), 0, 0, 0.4f, 0.4f, 0.4f, 0.002f);

    // The blending set has its own state.
    f.make_tonemap_identity(TONEMAP_SET_BLENDING);
    img_c blending(4, 4, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
    // The blending set's layers keep their defaults: all three are active at power 1, so 0.2 + 0.3
    // + 0.5 = 1.0.
    ASSERT_TRUE(develop_frame(f.settings, f.frame, blending, FRAME_CHANNEL_LAYER0, nullptr, TONEMAP_SET_BLENDING));
    expect_pixel(blending, 0, 0, 1.0f, 1.0f, 1.0f, 0.002f);

    // The levels tint the layer's colour as it is stored, before it turns RGB.
    blend.layer(TONEMAP_SET_MAIN, 1).set_float(LAYER_RED, 0.0f);
    color3_t grey0, grey1, expected;
    rgb_to_xyz(grey0, color3_t{0.2f, 0.2f, 0.2f});
    rgb_to_xyz(grey1, color3_t{0.3f, 0.3f, 0.3f});
    // The master's 0.5 and layer 1's 2 cancel for layer 1, whose zero red level removes only its
    // first stored component.
    const color3_t sum{0.5f * grey0[0], 0.5f * grey0[1] + grey1[1], 0.5f * grey0[2] + grey1[2]};
    xyz_to_rgb(expected, sum);
    // Negative RGB from the tinted sum is clamped to 0, as the develop clamps it.
    for (int i = 0; i < 3; ++i) expected[i] = std::max(expected[i], 0.0f);
    expect_pixel(f.develop(OZMSDK_IMG_FORMAT_RGB32F), 0, 0, expected[0], expected[1], expected[2], 0.002f);

    for (int32_t l = 0; l < 3; ++l) blend.layer(TONEMAP_SET_MAIN, l).set_int(LAYER_ACTIVE, 0);
    // With every layer off the sum is exactly zero, hence the zero tolerance.
    expect_pixel(f.develop(OZMSDK_IMG_FORMAT_RGB32F), 0, 0, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(Develop, MissingChannelGivesABlackImage) {
    develop_fixture_t f(4, 4, 1, {FRAME_CHANNEL_LAYER0});
    add_rgb(f.frame, FRAME_CHANNEL_LAYER0, 0, 0, 1, 1, 1);
    img_c image(4, 4, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    std::memset(image.buf(), 200, 4 * 4 * 3);
    // AO was never enabled, yet the develop succeeds and overwrites all of the 200s with black.
    ASSERT_TRUE(develop_frame(f.settings, f.frame, image, FRAME_CHANNEL_AO, nullptr, TONEMAP_SET_MAIN));
    for (int32_t i = 0; i < 4 * 4 * 3; ++i) EXPECT_EQ(image.buf()[i], 0);
}

TEST(Develop, RefusesOtherFormatsAndChannelsOutOfRange) {
    develop_fixture_t f(4, 4, 1, {FRAME_CHANNEL_LAYER0});
    add_rgb(f.frame, FRAME_CHANNEL_LAYER0, 0, 0, 1, 1, 1);
    img_c rgba(4, 4, OZMSDK_IMG_FORMAT_RGBA8, 1, 1, nullptr);
    // RGBA8 is refused; the test expects its bytes to keep the 0 they were created with.
    EXPECT_FALSE(develop_frame(f.settings, f.frame, rgba, FRAME_CHANNEL_LAYER0, nullptr, TONEMAP_SET_MAIN));
    for (int32_t i = 0; i < 4 * 4 * 4; ++i) ASSERT_EQ(rgba.buf()[i], 0);
    img_c rgb(4, 4, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    EXPECT_FALSE(develop_frame(f.settings, f.frame, rgb, FRAME_CHANNEL_COUNT, nullptr, TONEMAP_SET_MAIN));
    // Both the channel one past the last and set index 2 are refused.
    EXPECT_FALSE(develop_frame(f.settings, f.frame, rgb, FRAME_CHANNEL_LAYER0, nullptr, TONEMAP_SET(2)));
}

TEST(Develop, SmallerImageReceivesOnlyThePixelsInside) {
    develop_fixture_t f(8, 8, 1, {FRAME_CHANNEL_LAYER0});
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) add_rgb(f.frame, FRAME_CHANNEL_LAYER0, x, y, 1, 1, 1);
    img_c image(5, 3, OZMSDK_IMG_FORMAT_RGB16, 1, 1, nullptr);
    // Only the 5 x 3 pixels of the 8 x 8 frame that lie inside the image are written.
    ASSERT_TRUE(develop_frame(f.settings, f.frame, image, FRAME_CHANNEL_LAYER0, nullptr, TONEMAP_SET_MAIN));
    expect_pixel(image, 4, 2, 1, 1, 1);
}

TEST(Develop, WorkerCountKeepsCpuThreadsInsideOneToSixtyFour) {
    const struct {
        int32_t threads, workers;
    } cases[] = {{1, 1}, {8, 8}, {64, 64}, {65, 64}, {100000, 64}, {0, 1}, {-3, 1}};
    for (const auto& c : cases) EXPECT_EQ(develop_worker_count(c.threads), c.workers) << c.threads;
}

// Every band count gives the same bytes: in the image without
// supersampling, in the develop buffer with it.
TEST(Develop, BandCountDoesNotChangeTheResult) {
    const struct {
        int32_t width, height, supersampling;
    } sizes[] = {{37, 29, 1}, {4, 4, 1}, {20, 12, 2}, {16, 8, 3}};
    for (const auto& size : sizes) {
        develop_fixture_t f(size.width, size.height, size.supersampling,
                            {FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER3});
        f.settings.light_layers = true;
        std::mt19937 random(7);
        std::exponential_distribution<float> radiance(1.5f);
        for (int32_t y = 0; y < f.frame.height(); ++y)
            for (int32_t x = 0; x < f.frame.width(); ++x)
                for (FRAME_CHANNEL layer : {FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER3})
                    add_rgb(f.frame, layer, x, y, radiance(random), radiance(random), radiance(random));
        f.tonemap.current.layer(TONEMAP_SET_MAIN, 3).set_int(LAYER_KELVIN, 3100);

        // Develops with the given band count and collects the image bytes followed by the raw
        // floats of the whole develop buffer, so that any difference in either shows.
        auto develop_with = [&](int32_t threads, std::vector<uint8_t>& bytes) {
            f.settings.cpu_threads = threads;
            // A value no develop writes, so that a row left out shows.
            for (int32_t y = 0; y < f.frame.height(); ++y)
                for (int32_t x = 0; x < f.frame.width(); ++x)
                    f.frame.develop_buffer()->set_packed(x, y, color3_t{9, 9, 9});
            const img_c image = f.develop(OZMSDK_IMG_FORMAT_RGB8);
            bytes.assign(image.buf(), image.buf() + image.w() * image.h() * 3);
            const frame_channel_c& buffer = *f.frame.develop_buffer();
            for (int32_t y = 0; y < f.frame.height(); ++y)
                for (int32_t x = 0; x < f.frame.width(); ++x) {
                    const color3_t c = buffer.get_packed(x, y);
                    const uint8_t* p = reinterpret_cast<const uint8_t*>(c.v);
                    bytes.insert(bytes.end(), p, p + sizeof c.v);
                }
        };
        std::vector<uint8_t> one, many;
        // One band is the reference each other band count must match byte for byte.
        develop_with(1, one);
        // Bands past every size's rows (30), and at the cap of 64 (500 asked)
        // on the first size alone: each band is a thread to start, which
        // takes 14 ms under Wine.
        for (int32_t threads : {2, 3, 7, 30, 500}) {
            // Compares addresses to pick out the first size.
            if (threads == 500 && &size != &sizes[0]) continue;
            develop_with(threads, many);
            EXPECT_EQ(one, many) << size.width << "x" << size.height << " s" << size.supersampling << " with "
                                 << threads << " bands";
        }
    }
}

TEST(Develop, SupersampledFramesKeepTheMappedValuesInTheDevelopBuffer) {
    develop_fixture_t f(4, 4, 2, {FRAME_CHANNEL_LAYER0});
    add_rgb(f.frame, FRAME_CHANNEL_LAYER0, 3, 5, 3.0f, 0.5f, 0.5f);
    // At supersampling 2 an 8-bit develop leaves the clamped value, 1.0 from 3.0, in the
    // stored-size develop buffer.
    f.develop(OZMSDK_IMG_FORMAT_RGB8);
    color3_t c = f.frame.develop_buffer()->get_packed(3, 5);
    EXPECT_NEAR(c[0], 1.0f, 0.001f);
    EXPECT_NEAR(c[1], 0.5f, 0.001f);
    // A float develop leaves the unclamped 3.0 there.
    f.develop(OZMSDK_IMG_FORMAT_RGB32F);
    c = f.frame.develop_buffer()->get_packed(3, 5);
    EXPECT_NEAR(c[0], 3.0f, 0.005f);
}

TEST(Develop, EvaluateBandSumsTheBoxAverageIntoTheReducedBuffer) {
    develop_fixture_t f(4, 4, 2, {FRAME_CHANNEL_LAYER0});
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) add_rgb(f.frame, FRAME_CHANNEL_LAYER0, x, y, float(x + 8 * y), 1, 0);
    // Brings the frame's scale up to date from its counted samples, as the band here runs without
    // develop_frame.
    f.frame.update_scale();
    img_c reduced(4, 4, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
    develop_worker_t record{};
    record.channel = FRAME_CHANNEL_LAYER0;
    record.frame = &f.frame;
    // Mixing with layer 0 alone at tint 1 passes its light through unchanged.
    record.mixing = true;
    record.first_row = 2;
    // Stored rows 2..5 at supersampling 2 make output rows 1 and 2.
    record.end_row = 6;
    record.reduced = &reduced;
    for (int32_t l = 0; l < frame_light_layers; ++l) {
        record.tints[l] = {1, 1, 1};
        record.flags[l] = l == 0;
    }
    develop_evaluate_band(record);

    const float* p = reinterpret_cast<const float*>(reduced.buf());
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            const float* sum = p + (y * 4 + x) * 3;
            // Only the band's output rows 1 and 2 are summed.
            const float red = y == 1 || y == 2 ? (2 * x + 0.5f) + 8 * (2 * y + 0.5f) : 0.0f;
            EXPECT_NEAR(sum[0], red, red * 0.002f) << x << "," << y;
            EXPECT_NEAR(sum[1], y == 1 || y == 2 ? 1.0f : 0.0f, 0.002f) << x << "," << y;
        }
}

TEST(Develop, HistogramOnlyInTheBlendingSetAndStampOnlyInTheMainSet) {
    develop_fixture_t f(200, 200, 1, {FRAME_CHANNEL_LAYER0});
    f.tonemap.histogram = true;
    f.tonemap.infotag = true;
    const render_stats_t stats{1000, 100, 5000};
    // Black: the histogram draws a full bar for bin 0, the stamp darkens nothing visible.
    const img_c blending = f.develop(OZMSDK_IMG_FORMAT_RGB8, FRAME_CHANNEL_LAYER0, &stats, TONEMAP_SET_BLENDING);
    // In the blending set, bin 0's full bar whitens (147, 194).
    EXPECT_EQ(rgb8_at(blending, 200 - 53, 200 - 6)[0], 255);
    const img_c main = f.develop(OZMSDK_IMG_FORMAT_RGB8, FRAME_CHANNEL_LAYER0, &stats, TONEMAP_SET_MAIN);
    // In the main set that pixel stays black: there is no histogram, and the darkened stamp band
    // keeps 0 at 0.
    EXPECT_EQ(rgb8_at(main, 200 - 53, 200 - 6)[0], 0);
}

TEST(Develop, StampNeedsStatisticsTheSwitchAndAtLeast129Pixels) {
    const struct {
        int32_t width, height;
        bool stats, infotag, stamped;
    } cases[] = {
        {129, 129, true, true, true},   {200, 140, true, true, true},  {128, 200, true, true, false},
        {200, 128, true, true, false},  {200, 200, false, true, false}, {200, 200, true, false, false},
    };
    for (const auto& c : cases) {
        develop_fixture_t f(c.width, c.height, 1, {FRAME_CHANNEL_LAYER0});
        // Grey 0.5 develops to the byte 127 (0.5 * 255 = 127.5, stored as 127).
        for (int32_t y = 0; y < f.frame.height(); ++y)
            for (int32_t x = 0; x < f.frame.width(); ++x)
                add_rgb(f.frame, FRAME_CHANNEL_LAYER0, x, y, 0.5f, 0.5f, 0.5f);
        f.tonemap.infotag = c.infotag;
        const render_stats_t stats{0, 0, 0};
        img_c image(c.width, c.height, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
        ASSERT_TRUE(develop_frame(f.settings, f.frame, image, FRAME_CHANNEL_LAYER0, c.stats ? &stats : nullptr,
                                  TONEMAP_SET_MAIN));
        // Left of the text, in the darkened band.
        EXPECT_EQ(rgb8_at(image, 0, c.height - 1)[1], c.stamped ? 63 : 127) << c.width << "x" << c.height;
        // Row h-16 lies just above the 15-row band, so it keeps 127 in every case.
        EXPECT_EQ(rgb8_at(image, 0, c.height - 16)[1], 127);
    }
}

TEST(Develop, SupersampledFramesReachTheImageAsBoxAverages) {
    for (const int32_t s : {2, 3}) {
        develop_fixture_t f(4, 4, s, {FRAME_CHANNEL_LAYER0});
        for (int32_t y = 0; y < f.frame.height(); ++y)
            for (int32_t x = 0; x < f.frame.width(); ++x)
                add_rgb(f.frame, FRAME_CHANNEL_LAYER0, x, y, x / 16.0f, y / 16.0f, (x + y) % 2 ? 0.6f : 0.2f);
        // The block's mean offset: 0.5 at s = 2 and 1 at s = 3, so red at s = 3 is (3x + 1) / 16.
        const float mean = (s - 1) / 2.0f;
        for (int32_t format : {OZMSDK_IMG_FORMAT_RGB8, OZMSDK_IMG_FORMAT_RGB16, OZMSDK_IMG_FORMAT_RGB32F}) {
            const img_c image = f.develop(format);
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 4; ++x) {
                    // Odd s puts one more of one kind of pixel in a block.
                    const int32_t odd = s % 2 && (x + y) % 2 ? 1 : 0;
                    // A 2 x 2 block holds two pixels of each kind, mean 0.4; a 3 x 3 block holds
                    // five of the kind at its corners, whose parity matches x + y.
                    const float blue = s == 2 ? 0.4f : (odd ? 5 * 0.6f + 4 * 0.2f : 4 * 0.6f + 5 * 0.2f) / 9;
                    expect_pixel(image, x, y, (x * s + mean) / 16.0f, (y * s + mean) / 16.0f, blue);
                }
        }
    }
}

// A bright pixel on an even field is filtered away only in the light mix
// supersampled by 2; elsewhere the output pixel averages it in.
TEST(Develop, OutliersAreFilteredOnlyInTheLightMixSupersampledByTwo) {
    const struct {
        int32_t s;
        bool light_layers;
        bool filtered;
    } cases[] = {{2, true, true}, {1, true, false}, {3, true, false}, {2, false, false}};
    for (const auto& c : cases) {
        develop_fixture_t f(8, 8, c.s, {FRAME_CHANNEL_LAYER0});
        f.settings.light_layers = c.light_layers;
        f.settings.cpu_threads = 3;
        for (int32_t y = 0; y < f.frame.height(); ++y)
            for (int32_t x = 0; x < f.frame.width(); ++x) {
                const float v = x == 5 && y == 6 ? 4.0f : 0.2f;
                add_rgb(f.frame, FRAME_CHANNEL_LAYER0, x, y, v, v, v);
            }
        const img_c image = f.develop(OZMSDK_IMG_FORMAT_RGB32F);
        const float n = float(c.s * c.s);
        // Unfiltered, the output pixel averages the bright one in: at s = 3, (8 * 0.2 + 4) / 9 =
        // 0.622; at s = 2 without the mix, (3 * 0.2 + 4) / 4 = 1.15; at s = 1 it stays 4.
        const float expected = c.filtered ? 0.2f : ((n - 1) * 0.2f + 4.0f) / n;
        // The output pixel holding stored (5, 6) is (5 / s, 6 / s); pixel (0, 0) is a field pixel
        // in every case.
        expect_pixel(image, 5 / c.s, 6 / c.s, expected, expected, expected, 0.003f);
        expect_pixel(image, 0, 0, 0.2f, 0.2f, 0.2f, 0.002f);
    }
}

// On an even field the light of both passes is the field times their sums:
// the bloom kernel's times 255 / N^2, and v^2 / 1024 times the open cells,
// all 256 of the grid with an open aperture map.
TEST(Develop, BloomAndGlareLightReachTheImage) {
    double kernel_sum = 0;
    for (int32_t i = 0; i < 16; ++i)
        for (int32_t j = 0; j < 16; ++j) {
            // std::remainder wraps each offset into -8..8, so the kernel is summed as it lies
            // around a pixel on the 16 x 16 torus.
            const double dx = std::remainder(j, 16.0), dy = std::remainder(i, 16.0);
            kernel_sum += 1.0 / (5000.0 / (16.0 * 16.0) * (dx * dx + dy * dy) + 1.0);
        }
    const double bloom_light = 255.0 / 256.0 * kernel_sum;
    const struct {
        bool bloom, glare;
        double factor;
    } cases[] = {{true, false, 0.75 + bloom_light}, {false, true, 0.25}, {true, true, bloom_light + 0.25}};
    for (const auto& c : cases) {
        develop_fixture_t f(16, 16, 1, {FRAME_CHANNEL_LAYER0});
        f.settings.light_layers = true;
        f.settings.cpu_threads = 4;
        f.use_bloom_and_glare(c.bloom, c.glare);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) add_rgb(f.frame, FRAME_CHANNEL_LAYER0, x, y, 0.2f, 0.1f, 0.4f);

        const img_c image = f.develop(OZMSDK_IMG_FORMAT_RGB32F);
        const float k = float(c.factor);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{7, 11}, std::pair{15, 15}})
            expect_pixel(image, x, y, 0.2f * k, 0.1f * k, 0.4f * k, 0.003f * k);
    }
}

// An emptied frame develops to the picture a whole develop gives it, byte
// for byte, whatever the tonemapping, supersampling, format and overlays:
// the whole develop is the reference.
TEST(Develop, AnEmptiedFrameDevelopsAsAWholeDevelopWould) {
    const struct {
        int32_t s;
        int32_t format;
        bool light_layers, bloom_and_glare, vignetting, stamp;
        int32_t tone_operator;
        int32_t brightness;
    } cases[] = {
        {1, OZMSDK_IMG_FORMAT_RGB8, false, false, true, true, TONEMAP_BURN, 0},
        {1, OZMSDK_IMG_FORMAT_RGB8, true, true, true, false, TONEMAP_LINEAR, 40},
        {2, OZMSDK_IMG_FORMAT_RGB8, true, true, true, false, TONEMAP_LINEAR, 40},
        {2, OZMSDK_IMG_FORMAT_RGB16, true, false, false, false, TONEMAP_FAUX_COLOR, 0},
        {3, OZMSDK_IMG_FORMAT_RGB32F, true, true, true, false, TONEMAP_BURN, -30},
        {3, OZMSDK_IMG_FORMAT_RGB8, false, false, true, false, TONEMAP_FAUX_COLOR, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "supersampling " << c.s << ", format " << c.format);
        // The stamp needs 129 x 129 pixels.
        develop_fixture_t f(c.stamp ? 132 : 40, c.stamp ? 130 : 36, c.s, {FRAME_CHANNEL_LAYER0});
        f.settings.light_layers = c.light_layers;
        f.settings.cpu_threads = 3;
        f.use_bloom_and_glare(c.bloom_and_glare, c.bloom_and_glare);
        f.tonemap.lens[TONEMAP_SET_MAIN].set_int(TONEMAP_LENS_USE_VIGNETTING, c.vignetting);
        f.tonemap.tone[TONEMAP_SET_MAIN].set_int(TONE_OPERATOR, c.tone_operator);
        f.tonemap.tone[TONEMAP_SET_MAIN].set_int(TONE_BRIGHTNESS, c.brightness);
        f.tonemap.infotag = c.stamp;
        // Light before the clear: the develop buffer holds a picture.
        for (int32_t y = 0; y < f.frame.height(); ++y)
            for (int32_t x = 0; x < f.frame.width(); ++x)
                add_rgb(f.frame, FRAME_CHANNEL_LAYER0, x, y, 0.01f * float(x % 50), 0.5f, 0.02f * float(y % 40));
        (void)f.develop(c.format);
        f.frame.clear();
        // Both develops below get the same statistics, so a drawn stamp is the same in each.
        const render_stats_t stats = make_render_stats(0, 0, f.frame.width(), f.frame.height());
        f.settings.emptied = true;
        // The emptied develop runs first, while the develop buffer still holds the earlier
        // picture; the whole develop after it is the reference.
        const img_c emptied = f.develop(c.format, FRAME_CHANNEL_LAYER0, &stats);
        f.settings.emptied = false;
        const img_c whole = f.develop(c.format, FRAME_CHANNEL_LAYER0, &stats);
        const size_t bytes = size_t(whole.w()) * whole.h() * whole.bytes_per_pixel();
        // Compares every byte of the image, at the format's own bytes per pixel.
        EXPECT_EQ(std::memcmp(whole.buf(), emptied.buf(), bytes), 0);
    }
}

// What a progress heard: each count as it came, in order; at the gate (the
// count first past `gate`) the develop is cancelled when asked.
struct heard_progress_c : progress_c {
    // INT64_MAX means no count ever reaches the gate unless a test sets one.
    int64_t gate = INT64_MAX;
    bool cancel_at_gate = false;
    int64_t at_gate = -1;
    std::vector<int64_t> counts;
    void moved() override {
        counts.push_back(done());
        // at_gate records only the first count at or past the gate, so at most one cancel is made.
        if (at_gate < 0 && done() >= gate) {
            at_gate = done();
            if (cancel_at_gate) cancel();
        }
    }
};

// A develop counts the frame's rows once for each job it runs, up to its
// total, and develops the picture a develop without a progress does; a
// cancel at a gate ends it at the next rows a thread would take: with one
// thread no row is counted after the gate, and a cancel in the evaluate job
// leaves every image pixel as it was.
TEST(Develop, ProgressCountsTheRowsOfEveryJobAndACancelEndsTheDevelop) {
    const struct {
        int32_t s;
        bool light_layers, bloom;
        // Jobs depend on the case: s = 1 without the mix runs evaluate and tonemap (2), s = 2 adds
        // downsample (3), the mix at s = 2 adds the outlier margins and filter (5), and bloom adds
        // glare.
        int64_t jobs;  // evaluate, outlier margins and filter, glare, tonemap, downsample
    } cases[] = {{1, false, false, 2}, {2, false, false, 3}, {2, true, false, 5}, {1, true, true, 3},
                 {2, true, true, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "supersampling " << c.s << ", mix " << c.light_layers << ", bloom "
                                        << c.bloom);
        develop_fixture_t f(24, 40, c.s, {FRAME_CHANNEL_LAYER0});
        f.settings.light_layers = c.light_layers;
        f.tonemap.lens[TONEMAP_SET_MAIN].set_int(TONEMAP_LENS_USE_BLOOM, c.bloom);
        for (int32_t y = 0; y < f.frame.height(); ++y)
            for (int32_t x = 0; x < f.frame.width(); ++x)
                add_rgb(f.frame, FRAME_CHANNEL_LAYER0, x, y, 0.01f * float(x), 0.02f * float(y), 0.3f);
        // Rows are the stored height, 40, whatever the supersampling.
        const int64_t rows = f.frame.height();

        for (int32_t threads : {1, 4}) {
            f.settings.cpu_threads = threads;
            f.settings.progress = nullptr;
            const img_c plain = f.develop(OZMSDK_IMG_FORMAT_RGB8);
            heard_progress_c heard;
            f.settings.progress = &heard;
            const img_c counted = f.develop(OZMSDK_IMG_FORMAT_RGB8);
            EXPECT_EQ(heard.total(), rows * c.jobs);
            EXPECT_EQ(heard.done(), heard.total());
            EXPECT_TRUE(std::is_sorted(heard.counts.begin(), heard.counts.end()));
            // A progress must not change the result: the image equals one developed without it.
            EXPECT_EQ(std::memcmp(plain.buf(), counted.buf(), size_t(plain.w()) * plain.h() * 3), 0);
        }

        f.settings.cpu_threads = 1;
        // Gate 1 cancels inside the evaluate job; rows + 1 cancels in the job after it.
        for (const int64_t gate : {int64_t{1}, rows + 1}) {
            heard_progress_c heard;
            heard.gate = gate;
            heard.cancel_at_gate = true;
            f.settings.progress = &heard;
            img_c image(f.frame.width() / c.s, f.frame.height() / c.s, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
            std::memset(image.buf(), 77, size_t(image.w()) * image.h() * 3);
            // A cancelled develop returns false.
            EXPECT_FALSE(develop_frame(f.settings, f.frame, image, FRAME_CHANNEL_LAYER0, nullptr, TONEMAP_SET_MAIN));
            EXPECT_GT(heard.at_gate, 0);
            // With one thread nothing is counted after the cancel, so done stops at the gate's
            // count.
            EXPECT_EQ(heard.done(), heard.at_gate);
            EXPECT_LT(heard.done(), heard.total());
            if (gate <= rows) {
                const uint8_t* p = image.buf();
                // A cancel during evaluate leaves all of the 77s in place.
                EXPECT_TRUE(std::all_of(p, p + size_t(image.w()) * image.h() * 3, [](uint8_t b) { return b == 77; }));
            }
        }
    }
}

// A render stopped within a pass leaves pixels with different counts: each
// output pixel is the mean of its own samples, colour and auxiliary alike,
// also where supersampled pixels of one block took different counts.
TEST(Develop, EachPixelIsTheMeanOfItsOwnSamples) {
    for (const int32_t s : {1, 2}) {
        tonemap_c tonemap;
        develop_settings_t settings;
        settings.tonemap = &tonemap;
        frame_c frame;
        const channel_enables_t enables = enables_of({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_DEPTH});
        // Counts are taken per pixel below, so the frame gets no blanket sample count.
        frame.create(FRAME_STORAGE_FULL, 4, 4, s, &enables);
        // Stored pixel (x, y) takes n = 1 + (x + 2y) % 3 samples of grey g =
        // (x + y) / 16 each, and its depth n times 0.25.
        for (int32_t y = 0; y < frame.height(); ++y)
            for (int32_t x = 0; x < frame.width(); ++x) {
                const int32_t n = 1 + (x + 2 * y) % 3;
                const float g = float(x + y) / 16.0f;
                for (int32_t k = 0; k < n; ++k) {
                    add_rgb(frame, FRAME_CHANNEL_LAYER0, x, y, g, g, g);
                    frame.channel(FRAME_CHANNEL_DEPTH)->add_scalar(x, y, 0.25f);
                    frame.count_sample(x, y);
                }
            }
        // Built in lambdas so that the images stay const while the develop's result is still
        // checked.
        const img_c colour = [&] {
            img_c image(4, 4, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
            EXPECT_TRUE(develop_frame(settings, frame, image, FRAME_CHANNEL_LAYER0, nullptr, TONEMAP_SET_MAIN));
            return image;
        }();
        const img_c depth = [&] {
            img_c image(4, 4, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
            EXPECT_TRUE(develop_frame(settings, frame, image, FRAME_CHANNEL_DEPTH, nullptr, TONEMAP_SET_MAIN));
            return image;
        }();
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                // The box average of the block's own means.
                float g = 0;
                for (int32_t j = 0; j < s; ++j)
                    for (int32_t i = 0; i < s; ++i) g += float(x * s + i + y * s + j) / 16.0f / float(s * s);
                expect_pixel(colour, x, y, g, g, g, 0.002f);
                // Each stored pixel's depth sum is n * 0.25 over n samples, so every mean, and
                // every block of them, is 0.25.
                expect_pixel(depth, x, y, 0.25f, 0.25f, 0.25f, 1e-6f);
            }
    }
}
