// The frame-buffer file's light subpaths' part: both parts of every light
// layer read back, older readers find the sum in the channels, damage is
// refused with its reason, and the fuzz seeds reach the part.

#include "app/dsi.h"
#include "app/dsi_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/progress.h"
#include "render/engine/engine.h"
#include "render/engine/render_host_testing.h"
#include "render/frame/frame.h"
#include "render/scene/resolution.h"
#include "render/scene/sample_scenes_testing.h"
#include "testing/temp_folder.h"
#include "testing/test_data_dir.h"

namespace {

constexpr FRAME_CHANNEL light_layers[] = {FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER3};

// Output 8 x 4 at supersampling s: light layers 0 and 3 and depth. Stored
// pixel i takes i % 3 samples (and weights that sum below them), camera
// light and depth of its own; each output pixel light subpaths' light.
void make_frame(frame_c& frame, FRAME_STORAGE storage, int32_t s) {
    channel_enables_t enables{};
    enables.channel[FRAME_CHANNEL_LAYER0] = enables.channel[FRAME_CHANNEL_LAYER3] =
        enables.channel[FRAME_CHANNEL_DEPTH] = 1;
    ASSERT_TRUE(frame.create(storage, 8, 4, s, &enables));
    frame.set_filter_radius(s);
    frame.set_render_key(99);
    for (int32_t y = 0; y < frame.height(); ++y)
        for (int32_t x = 0; x < frame.width(); ++x) {
            const int32_t n = (y * frame.width() + x) % 3;
            for (int32_t k = 0; k < n; ++k) frame.count_sample(x, y);
            frame.add_weight(x, y, 0.5f * float(n) + 0.125f);
            for (const FRAME_CHANNEL layer : light_layers)
                frame.channel(layer)->add(x, y, color3_t{float(x + 1), float(n) + 0.5f, float(y + layer)});
            frame.channel(FRAME_CHANNEL_DEPTH)->add_scalar(x, y, float(n));
        }
    for (int32_t y = 0; y < frame.splat_height(); ++y)
        for (int32_t x = 0; x < frame.splat_width(); ++x)
            for (const FRAME_CHANNEL layer : light_layers)
                frame.add_splat(layer, x, y, color3_t{0.25f * float(x + layer), 0.5f + float(y), 1.5f});
    frame.update_scale();
}

float float_at(const std::string& bytes, size_t at) {
    float v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

void put_float(std::string& bytes, size_t at, float v) { std::memcpy(bytes.data() + at, &v, 4); }

void put_u32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i, v >>= 8) bytes[at + i] = static_cast<char>(v & 0xFF);
}

bool close_to(float a, float b) { return std::fabs(a - b) <= 1e-5f * std::max(std::fabs(a), std::fabs(b)) + 1e-6f; }

class DsiLight : public temp_folder_test {};

TEST_F(DsiLight, BothPartsReadBackAndOlderReadersFindTheirSumInTheChannels) {
    const struct {
        FRAME_STORAGE storage;
        int32_t s;
    } cases[] = {{FRAME_STORAGE_FULL, 1}, {FRAME_STORAGE_FULL, 2}, {FRAME_STORAGE_COMPACT, 2}, {FRAME_STORAGE_COMPACT, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "storage " << int(c.storage) << ", supersampling " << c.s);
        frame_c frame;
        make_frame(frame, c.storage, c.s);
        const std::string path = at("light.dsi");
        ASSERT_TRUE(dsi_write(frame, path.c_str()));
        const std::string bytes = read("light.dsi");

        frame_c back;
        dsi_read_info_t info;
        ASSERT_TRUE(dsi_read(back, path.c_str(), &info)) << info.error.c_str();
        EXPECT_EQ(back.render_key(), 99u);
        EXPECT_EQ(back.total_samples(), frame.total_samples());
        const int32_t s = c.s;
        const int32_t w = frame.width(), colour = c.storage == FRAME_STORAGE_FULL ? 12 : 6;
        for (const FRAME_CHANNEL layer : light_layers) {
            // Light layer 3 is the second channel in the file.
            const size_t channel_at = 246 + (layer == FRAME_CHANNEL_LAYER0 ? 0 : size_t(w) * frame.height() * colour);
            for (int32_t y = 0; y < frame.height(); ++y)
                for (int32_t x = 0; x < w; ++x) {
                    ASSERT_EQ(back.pixel_samples(x, y), frame.pixel_samples(x, y));
                    ASSERT_EQ(back.pixel_weight(x, y), frame.pixel_weight(x, y));
                    const color3_t a = frame.get_color(layer, x, y), b = back.get_color(layer, x, y);
                    for (int i = 0; i < 3; ++i) ASSERT_TRUE(close_to(a[i], b[i])) << x << "," << y << ": " << a[i] << " " << b[i];
                    // What an older reader takes as the pixel's luminance sum:
                    // the camera's and a 1 / s^2 share of its output pixel's splat.
                    const size_t y_at = c.storage == FRAME_STORAGE_FULL
                                            ? channel_at + (size_t(y) * w + x) * 12 + 4
                                            : channel_at + size_t(y) * w * 6 + (size_t(x >> 1) * 3 + (x & 1)) * 4;
                    const float camera = frame.channel(layer)->get(x, y)[1];
                    const float splat = frame.splat_channel(layer)->get(x / s, y / s)[1];
                    ASSERT_TRUE(close_to(float_at(bytes, y_at), camera + splat / float(s * s))) << x << "," << y;
                }
            for (int32_t y = 0; y < frame.splat_height(); ++y)
                for (int32_t x = 0; x < frame.splat_width(); ++x) {
                    const color3_t a = frame.splat_channel(layer)->get(x, y), b = back.splat_channel(layer)->get(x, y);
                    for (int i = 0; i < 3; ++i) ASSERT_EQ(a[i], b[i]);
                }
        }

        // The same file as a writer before the light part left it: all the
        // light in the channels, divided as it always was.
        const size_t light_at = 246 + size_t(w) * frame.height() * (2 * colour + 4) + 48 + 4 * size_t(w) * frame.height();
        ASSERT_EQ(bytes.substr(light_at, 8), "LVXLIGHT");
        write("older.dsi", bytes.substr(0, light_at));
        frame_c older;
        ASSERT_TRUE(dsi_read(older, at("older.dsi").c_str(), &info)) << info.error.c_str();
        for (int32_t y = 0; y < frame.height(); ++y)
            for (int32_t x = 0; x < w; ++x) {
                EXPECT_EQ(older.splat_channel(FRAME_CHANNEL_LAYER0)->get(x / s, y / s)[1], 0.0f);
                const float camera = frame.channel(FRAME_CHANNEL_LAYER0)->get(x, y)[1];
                const float splat = frame.splat_channel(FRAME_CHANNEL_LAYER0)->get(x / s, y / s)[1];
                ASSERT_TRUE(close_to(older.channel(FRAME_CHANNEL_LAYER0)->get(x, y)[1], camera + splat / float(s * s)));
            }
    }
}

// The light part spreads each layer over the whole frame: the read's
// progress moves within it, and a cancel there (at a gate on the first
// count past its start) ends the read.
TEST_F(DsiLight, TheProgressMovesWithinTheLightPartAndACancelThereEndsTheRead) {
    frame_c frame;
    make_frame(frame, FRAME_STORAGE_FULL, 2);
    const std::string path = at("light.dsi");
    ASSERT_TRUE(dsi_write(frame, path.c_str()));
    const std::string bytes = read("light.dsi");
    const int64_t pixels = int64_t{frame.width()} * frame.height();
    const auto light_at = int64_t(bytes.find("LVXLIGHT"));
    ASSERT_EQ(light_at, 246 + pixels * (2 * 12 + 4) + 48 + 4 * pixels);
    struct gate_c : progress_c {
        int64_t gate = 0;
        bool cancel_at_gate = false;
        std::vector<int64_t> counts;
        void moved() override {
            counts.push_back(done());
            if (cancel_at_gate && done() > gate) cancel();
        }
    };
    gate_c whole;
    whole.gate = light_at;
    frame_c back;
    dsi_read_info_t info;
    ASSERT_TRUE(dsi_read(back, path.c_str(), &info, &whole)) << info.error.c_str();
    EXPECT_EQ(whole.done(), int64_t(bytes.size()));
    EXPECT_TRUE(std::any_of(whole.counts.begin(), whole.counts.end(),
                            [&](int64_t n) { return n > light_at && n < int64_t(bytes.size()); }));

    gate_c cancelled;
    cancelled.gate = light_at;
    cancelled.cancel_at_gate = true;
    EXPECT_FALSE(dsi_read(back, path.c_str(), &info, &cancelled));
    EXPECT_STREQ(info.error.c_str(), dsi_cancelled);
    EXPECT_LT(cancelled.done(), int64_t(bytes.size()));
}

TEST_F(DsiLight, ADamagedLightPartIsRefusedWithItsReason) {
    // Full storage, output 8 x 4 at supersampling 2: stored 16 x 8.
    frame_c frame;
    make_frame(frame, FRAME_STORAGE_FULL, 2);
    ASSERT_TRUE(dsi_write(frame, at("good.dsi").c_str()));
    const std::string good = read("good.dsi");
    const size_t pixels = 16 * 8, light = 246 + pixels * (12 + 12 + 4) + 48 + 4 * pixels;
    const size_t weights = light + 28, splats = weights + 4 * pixels, layer3 = splats + 8 * 4 * 12;
    ASSERT_EQ(good.size(), layer3 + 8 * 4 * 12);
    ASSERT_EQ(good.substr(light, 8), "LVXLIGHT");
    // Stored pixel 1 has a sample, so a weight.
    ASSERT_EQ(frame.pixel_samples(1, 0), 1u);

    using edit_t = std::function<void(std::string&)>;
    const auto cut = [](size_t size) { return edit_t([=](std::string& b) { b.resize(size); }); };
    const auto field = [](size_t at, uint32_t v) { return edit_t([=](std::string& b) { put_u32(b, at, v); }); };
    const auto weight = [&](size_t pixel, float v) {
        return edit_t([=](std::string& b) { put_float(b, weights + 4 * pixel, v); });
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        edit_t edit;
        const char* reason;
    } cases[] = {
        {"cut within the tag", cut(light + 3), "ends within its light subpaths' part"},
        {"cut within the fixed part", cut(light + 20), "ends within its light subpaths' part"},
        {"cut within the weights", cut(weights + 100), "ends within its light subpaths' part"},
        {"last byte missing", cut(good.size() - 1), "ends within its light subpaths' part"},
        {"a newer version", field(light + 8, 2), "version 2"},
        {"another width", field(light + 12, 16), "for 16 x 4 pixels"},
        {"another height", field(light + 16, uint32_t(-4)), "for 8 x -4 pixels"},
        {"another set of layers", field(light + 20, 1), "layers 0x1"},
        {"layers beyond the ten", field(light + 20, 0x80000009u), "layers 0x80000009"},
        {"the weights said missing", field(light + 24, 0), "weights are missing"},
        {"a weight not a number", weight(5, nan), "weights do not match"},
        {"a negative weight", weight(5, -0.5f), "weights do not match"},
        {"a counted pixel without weight", weight(1, 0.0f), "far below what its pixel counts give"},
        {"a counted pixel's weight of 1e-30", weight(1, 1e-30f), "far below what its pixel counts give"},
        // Half the least a sample gives its own pixel at supersampling 2.
        {"a weight just below the floor", weight(1, 0.0703f), "far below what its pixel counts give"},
        {"more weight than samples", weight(5, 1e6f), "weights do not match"},
        {"light not a number", [&](std::string& b) { put_float(b, layer3 + 40, nan); }, "layer 3 is damaged"},
        {"endless light", [&](std::string& b) { put_float(b, splats, std::numeric_limits<float>::infinity()); },
         "layer 0 is damaged"},
        {"negative luminance", [&](std::string& b) { put_float(b, splats + 4, -5.0f); }, "layer 0 holds negative light"},
        {"a hugely negative X", [&](std::string& b) { put_float(b, layer3 + 12, -1e30f); },
         "layer 3 holds negative light"},
        {"light no frame can add up", [&](std::string& b) { put_float(b, splats + 16, 3e38f); },
         "layer 0 holds more light than a frame can add up"},
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        c.edit(bytes);
        expect_dsi_refused(write("bad.dsi", bytes), c.what, c.reason);
    }

    // What renders can write reads: a counted pixel with the least weight
    // a sample gives its own pixel at supersampling 2 ((1.5 / 4)^2), and
    // light far above any scene's.
    std::string least = good;
    weight(1, 0.140625f)(least);
    put_float(least, splats + 4, 1e30f);
    EXPECT_TRUE(dsi_read(*std::make_unique<frame_c>(), write("least.dsi", least).c_str(), nullptr));

    // Bytes after the pixel counts that are not the part are no part of the
    // frame, as bytes after the channels never were.
    std::string other = good;
    other[light + 7] = 'X';
    write("other.dsi", other);
    frame_c back;
    dsi_read_info_t info;
    EXPECT_TRUE(dsi_read(back, at("other.dsi").c_str(), &info)) << info.error.c_str();
    EXPECT_TRUE(dsi_read(back, at("good.dsi").c_str(), &info)) << info.error.c_str();
}

// Writers from before every counted sample gave its weights left them all
// zero when the render had no light (Color off, supersampling 2 or 3): such
// a file reads as one that kept no weights, the weights estimated from the
// counts as for a file without the light subpaths' part, whose weight they
// spread (the filter folds at the edges, so none is lost).
TEST_F(DsiLight, WeightsAllZeroBesideCountedSamplesAreEstimatedFromTheCounts) {
    for (const int32_t s : {2, 3}) {
        SCOPED_TRACE(testing::Message() << "supersampling " << s);
        frame_c frame;
        make_frame(frame, FRAME_STORAGE_COMPACT, s);
        ASSERT_TRUE(dsi_write(frame, at("render.dsi").c_str()));
        std::string bytes = read("render.dsi");
        const size_t pixels = size_t(frame.width()) * frame.height();
        const size_t light = 246 + pixels * (6 + 6 + 4) + 48 + 4 * pixels, weights = light + 28;
        ASSERT_EQ(bytes.substr(light, 8), "LVXLIGHT");
        ASSERT_EQ(bytes[light + 24], 1) << "weights follow";
        for (size_t i = 0; i < pixels; ++i) put_float(bytes, weights + 4 * i, 0.0f);
        write("zero_weights.dsi", bytes);
        write("older.dsi", bytes.substr(0, light));

        frame_c back, older;
        dsi_read_info_t info;
        ASSERT_TRUE(dsi_read(back, at("zero_weights.dsi").c_str(), &info)) << info.error.c_str();
        ASSERT_TRUE(dsi_read(older, at("older.dsi").c_str(), &info)) << info.error.c_str();
        double counted = 0, weighed = 0;
        for (int32_t y = 0; y < frame.height(); ++y)
            for (int32_t x = 0; x < frame.width(); ++x) {
                ASSERT_EQ(back.pixel_samples(x, y), frame.pixel_samples(x, y));
                ASSERT_EQ(back.pixel_weight(x, y), older.pixel_weight(x, y)) << x << "," << y;
                ASSERT_GT(back.pixel_weight(x, y), 0.0f) << x << "," << y;
                counted += back.pixel_samples(x, y);
                weighed += back.pixel_weight(x, y);
            }
        EXPECT_GT(counted, 0);
        EXPECT_NEAR(weighed, counted, 1e-4 * counted);
        // The light subpaths' part is read all the same.
        for (int32_t y = 0; y < frame.splat_height(); ++y)
            for (int32_t x = 0; x < frame.splat_width(); ++x)
                for (const FRAME_CHANNEL layer : light_layers)
                    ASSERT_EQ(back.splat_channel(layer)->get(x, y)[1], frame.splat_channel(layer)->get(x, y)[1]);
    }
}

// Small files with pixel counts and the light subpaths' part, one with the
// animation frame's part too, for the fuzz run to start from
// (LVX_WRITE_FUZZ_SEEDS=1 writes them anew); each must read with its parts,
// so the fuzzer starts inside the trailers.
TEST_F(DsiLight, FuzzSeedsHoldPixelCountsAndTheLightPart) {
    const bool rewrite = std::getenv("LVX_WRITE_FUZZ_SEEDS") != nullptr;
    const std::filesystem::path seeds = std::filesystem::path(lvx_test_data_dir) / "fuzz" / "dsi";
    const struct {
        const char* name;
        FRAME_STORAGE storage;
        int32_t s;
        int32_t scene_frame;  // -1: the file does not say
    } cases[] = {{"light_full_ss2.dsi", FRAME_STORAGE_FULL, 2, -1},
                 {"light_compact_ss1.dsi", FRAME_STORAGE_COMPACT, 1, 2}};
    for (const auto& c : cases) {
        const std::filesystem::path path = seeds / c.name;
        if (rewrite) {
            frame_c frame;
            make_frame(frame, c.storage, c.s);
            ASSERT_TRUE(dsi_write(frame, path.string().c_str(), 0, nullptr, nullptr, c.scene_frame));
        }
        frame_c back;
        dsi_read_info_t info;
        ASSERT_TRUE(dsi_read(back, path.string().c_str(), &info)) << c.name << ": " << info.error.c_str();
        EXPECT_EQ(info.scene_frame, c.scene_frame) << c.name;
        EXPECT_GT(back.pixel_samples(1, 0), 0u) << c.name;
        EXPECT_GT(back.splat_channel(FRAME_CHANNEL_LAYER3)->get(1, 1)[1], 0.0f) << c.name;
        EXPECT_LT(std::filesystem::file_size(path), 8000u) << c.name;
    }
}

// What renders write reads back: the Cornell box stopped within its first
// pass (pixels without a sample beside counted ones) at every
// supersampling, and without Color, whose samples are counted with no
// light: their pixels' weights follow their counts all the same.
TEST_F(DsiLight, FilesThatRendersWriteReadBack) {
    const struct {
        int32_t s;
        bool color;
    } cases[] = {{1, true}, {2, true}, {3, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "supersampling " << c.s << (c.color ? "" : ", Color off"));
        lvx_engine_c engine;
        build_cornell_scene(engine.scene());
        engine.scene().render_block.set_int(RENDER_COLOR, c.color);
        auto& resolution = *static_cast<lvx_resolution_c*>(engine.scene().output_block.custom_data(OUTPUT_RESOLUTION));
        resolution.res_block.set_int(RESOLUTION_WIDTH, resolution_min);
        resolution.res_block.set_int(RESOLUTION_HEIGHT, resolution_min);
        trace_null_c trace;  // outlives the host, whose end stops a render still running
        test_render_host_c host(engine, c.s);
        host.sample_limit = uint64_t(resolution_min) * resolution_min * uint64_t(c.s * c.s) / 5;
        engine.start("nopath", &trace, &host);
        ASSERT_TRUE(host.wait_until_idle());
        ASSERT_TRUE(dsi_write(host.buffer, at("render.dsi").c_str()));
        frame_c back;
        dsi_read_info_t info;
        EXPECT_TRUE(dsi_read(back, at("render.dsi").c_str(), &info)) << info.error.c_str();
    }
}

}  // namespace
