// Frame-buffer files filled on every processor and written piece after
// piece hold each light layer as its camera sums with every stored pixel's
// share of its output pixel's splat added through the channel's own add(),
// and read back as the frame, over files of several pieces a channel and
// of more pieces than the writer's buffer holds at once.

#include "app/dsi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/progress.h"
#include "render/frame/frame.h"
#include "testing/failing_save.h"
#include "testing/give_up_after.h"
#include "testing/temp_folder.h"

namespace {

class DsiWrite : public temp_folder_test {};

constexpr FRAME_CHANNEL written_layers[] = {FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER2};

TEST_F(DsiWrite, FilesHoldTheLightLayersAsAddedSharesAndReadBackAsTheFrame) {
    // Up to 1032 x 288 stored pixels: several pieces of about a megabyte a
    // channel; 1024 x 768, 9 MB a layer and as much a splat layer: more
    // pieces than the writer's buffer has room for on any number of
    // processors.
    const struct {
        FRAME_STORAGE storage;
        int32_t s;
        bool depth;
        int32_t width, height;
    } cases[] = {{FRAME_STORAGE_FULL, 1, true, 344, 96},
                 {FRAME_STORAGE_FULL, 2, false, 344, 96},
                 {FRAME_STORAGE_COMPACT, 2, true, 344, 96},
                 {FRAME_STORAGE_COMPACT, 3, false, 344, 96},
                 {FRAME_STORAGE_FULL, 1, false, 1024, 768}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "storage " << int(c.storage) << ", supersampling " << c.s);
        channel_enables_t enables{};
        for (const FRAME_CHANNEL layer : written_layers) enables.channel[layer] = 1;
        enables.channel[FRAME_CHANNEL_DEPTH] = c.depth;
        frame_c frame;
        ASSERT_TRUE(frame.create(c.storage, c.width, c.height, c.s, &enables));
        frame.set_filter_radius(c.s);
        const int32_t w = frame.width(), h = frame.height(), s = c.s;
        const int32_t bytes_per_pixel = c.storage == FRAME_STORAGE_FULL ? 12 : 6;
        std::unique_ptr<frame_channel_c> expected[2];
        for (auto& e : expected) e = std::make_unique<frame_channel_c>(w, h, bytes_per_pixel);
        std::mt19937 random(uint32_t(c.s));
        // Values in [0, 8), of 24 bits: the standard distribution's
        // logarithms would take most of the test's time unoptimised.
        const auto value = [](std::mt19937& bits) { return float(bits() >> 8) * (8.0f / 16777216.0f); };
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // Weights within what the samples give.
                const uint32_t n = random() % 3;
                for (uint32_t k = 0; k < n; ++k) frame.count_sample(x, y);
                frame.add_weight(x, y, 0.9f * float(n));
                if (c.depth) frame.channel(FRAME_CHANNEL_DEPTH)->add_scalar(x, y, value(random));
                for (int k = 0; k < 2; ++k) {
                    const color3_t camera{{value(random), value(random), value(random)}};
                    frame.channel(written_layers[k])->add(x, y, camera);
                    expected[k]->add(x, y, camera);
                }
            }
        for (int32_t y = 0; y < frame.splat_height(); ++y)
            for (int32_t x = 0; x < frame.splat_width(); ++x)
                for (const FRAME_CHANNEL layer : written_layers)
                    if ((x + y) % 7 != 0)  // some output pixels without light
                        frame.add_splat(layer, x, y, color3_t{{value(random), value(random), value(random)}});
        for (int k = 0; k < 2; ++k)
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    color3_t share = frame.splat_channel(written_layers[k])->get(x / s, y / s);
                    for (float& v : share.v) v *= 1.0f / float(s * s);
                    expected[k]->add(x, y, share);
                }

        progress_c progress;
        ASSERT_TRUE(dsi_write(frame, at("frame.dsi").c_str(), 1234, nullptr, &progress));
        const std::string bytes = read("frame.dsi");
        // The progress counted every byte of the file, and no more.
        EXPECT_EQ(progress.total(), int64_t(bytes.size()));
        EXPECT_EQ(progress.done(), progress.total());
        const size_t channel_bytes = size_t(w) * size_t(h) * size_t(bytes_per_pixel);
        for (int k = 0; k < 2; ++k) {
            std::vector<float> rows(channel_bytes / 4);
            expected[k]->copy_rows(0, h, rows.data());
            EXPECT_EQ(std::memcmp(bytes.data() + dsi_header_size + size_t(k) * channel_bytes, rows.data(), channel_bytes),
                      0)
                << "layer " << written_layers[k];
        }
        frame_c back;
        dsi_read_info_t info;
        ASSERT_TRUE(dsi_read(back, at("frame.dsi").c_str(), &info)) << info.error.c_str();
        EXPECT_EQ(back.total_samples(), frame.total_samples());
        EXPECT_EQ(info.render_ms, 1234);
        // The pieces after the channels, each in its place: counts,
        // weights and splat layers as the frame holds them.
        const float *weights = frame.pixel_weights(), *weights_back = back.pixel_weights();
        ASSERT_EQ(weights == nullptr, weights_back == nullptr);
        int64_t wrong = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const size_t at_pixel = size_t(y) * size_t(w) + size_t(x);
                wrong += back.pixel_samples(x, y) != frame.pixel_samples(x, y) ||
                         (weights && weights_back[at_pixel] != weights[at_pixel]);
            }
        for (const FRAME_CHANNEL layer : written_layers)
            for (int32_t y = 0; y < frame.splat_height(); ++y)
                for (int32_t x = 0; x < frame.splat_width(); ++x) {
                    const color3_t a = back.splat_channel(layer)->get(x, y), b = frame.splat_channel(layer)->get(x, y);
                    wrong += a.v[0] != b.v[0] || a.v[1] != b.v[1] || a.v[2] != b.v[2];
                }
        EXPECT_EQ(wrong, 0);
    }
}

// A frame-buffer file saved over a good one and failing part way, as on a
// full disk, leaves the good one: the render's only resume file.
TEST_F(DsiWrite, AFailedSaveKeepsTheOldFile) {
    frame_c frame;
    ASSERT_TRUE(frame.create(FRAME_STORAGE_FULL, 300, 200, 1, nullptr));
    const std::string path = at("autosave.dsi");
    str_c why;
    expect_failed_saves_keep_the_old_file(path, [&] { return dsi_write(frame, path.c_str(), 0, &why); });
    EXPECT_EQ(std::string(why.c_str()), "the file could not be written (" + failing_write_words() + ")");
#ifndef _WIN32
    // A real limit says its own words.
    const std::string told = told_in_child({100000}, [&] {
        str_c reason;
        return std::string(dsi_write(frame, path.c_str(), 0, &reason) ? "saved" : reason.c_str());
    });
    EXPECT_EQ(told, "the file could not be written (File too large)");
#endif
}

// A write of a file of many pieces, asked to give up or failing part way,
// goes no further than the piece it was at: the pieces after are never
// written, so a cancel or a full disk does not cost the rest of the file.
TEST_F(DsiWrite, AWriteStopsAtACancelOrAFailedWrite) {
    // 9 MB of colour in pieces of a megabyte at most.
    constexpr int64_t piece = int64_t{1} << 20;
    frame_c frame;
    ASSERT_TRUE(frame.create(FRAME_STORAGE_FULL, 1024, 768, 1, nullptr));
    const std::string path = at("stopped.dsi");
    progress_c whole;
    ASSERT_TRUE(dsi_write(frame, path.c_str(), 0, nullptr, &whole));
    const int64_t size = whole.total();
    ASSERT_GT(size, 8 * piece);

    for (const int64_t after : {int64_t(0), size / 2}) {
        SCOPED_TRACE("cancelled after " + std::to_string(after) + " of " + std::to_string(size));
        give_up_after_c progress(after);
        str_c why;
        EXPECT_FALSE(dsi_write(frame, path.c_str(), 0, &why, &progress));
        EXPECT_STREQ(why.c_str(), dsi_cancelled);
        // Asked once the header was written: not one piece after it.
        if (after == 0) {
            EXPECT_EQ(progress.done(), dsi_header_size);
        }
        EXPECT_LE(progress.done(), after + piece);
    }
    for (const int64_t good : {int64_t(0), size / 2}) {
        SCOPED_TRACE("failing after " + std::to_string(good) + " of " + std::to_string(size));
        progress_c progress;
        file_save_fail_writes_after(good);
        str_c why;
        EXPECT_FALSE(dsi_write(frame, path.c_str(), 0, &why, &progress));
        EXPECT_EQ(std::string(why.c_str()), "the file could not be written (" + failing_write_words() + ")");
        EXPECT_LE(progress.done(), good + piece);
    }
}

}  // namespace
