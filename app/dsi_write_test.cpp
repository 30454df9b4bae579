// Frame-buffer files taken into memory (what a host does while its workers
// wait) and streamed from the frame hold the same bytes: each light layer
// as its camera sums with every stored pixel's share of its output pixel's
// splat added through the channel's own add(), over files of several
// pieces a channel.

#include "app/dsi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "render/frame/frame.h"
#include "testing/temp_folder.h"

namespace {

class DsiWrite : public temp_folder_test {};

constexpr FRAME_CHANNEL written_layers[] = {FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER2};

TEST_F(DsiWrite, ImageAndStreamHoldTheLightLayersAsAddedShares) {
    const struct {
        FRAME_STORAGE storage;
        int32_t s;
        bool depth;
    } cases[] = {{FRAME_STORAGE_FULL, 1, true}, {FRAME_STORAGE_FULL, 2, false}, {FRAME_STORAGE_COMPACT, 2, true},
                 {FRAME_STORAGE_COMPACT, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "storage " << int(c.storage) << ", supersampling " << c.s);
        channel_enables_t enables{};
        for (const FRAME_CHANNEL layer : written_layers) enables.channel[layer] = 1;
        enables.channel[FRAME_CHANNEL_DEPTH] = c.depth;
        // Up to 1032 x 288 stored pixels: several pieces of about a
        // megabyte a channel.
        frame_c frame;
        ASSERT_TRUE(frame.create(c.storage, 344, 96, c.s, &enables));
        frame.set_filter_radius(c.s);
        const int32_t w = frame.width(), h = frame.height(), s = c.s;
        const int32_t bytes_per_pixel = c.storage == FRAME_STORAGE_FULL ? 12 : 6;
        std::unique_ptr<frame_channel_c> expected[2];
        for (auto& e : expected) e = std::make_unique<frame_channel_c>(w, h, bytes_per_pixel);
        std::mt19937 random(uint32_t(c.s));
        std::uniform_real_distribution<float> value(0.0f, 8.0f);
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

        dsi_image_c image;
        ASSERT_TRUE(image.take(frame, 1234));
        ASSERT_TRUE(image.write(at("image.dsi").c_str()));
        ASSERT_TRUE(dsi_write(frame, at("stream.dsi").c_str(), 1234));
        const std::string bytes = read("image.dsi");
        ASSERT_EQ(bytes, read("stream.dsi"));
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
        ASSERT_TRUE(dsi_read(back, at("image.dsi").c_str(), &info)) << info.error.c_str();
        EXPECT_EQ(back.total_samples(), frame.total_samples());
        EXPECT_EQ(info.render_ms, 1234);
    }
}

TEST_F(DsiWrite, AnImageFailsAsTheStreamDoes) {
    frame_c frame;
    ASSERT_TRUE(frame.create(FRAME_STORAGE_FULL, 64, 64, 1, nullptr));
    dsi_image_c image;
    EXPECT_FALSE(image.write(at("nothing.dsi").c_str()));  // nothing taken
    ASSERT_TRUE(image.take(frame));
    EXPECT_FALSE(image.write(at("no/such/folder/frame.dsi").c_str()));
#ifndef _WIN32
    // Opens, then every write fails for want of space.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(image.write("/dev/full"));
    }
#endif
    // Frames the reader would refuse are not taken, and leave nothing.
    frame_c empty, four;
    ASSERT_TRUE(four.create(FRAME_STORAGE_FULL, 4, 4, 4, nullptr));
    for (const frame_c* refused : {&empty, &four}) {
        EXPECT_FALSE(image.reserve(*refused));
        EXPECT_FALSE(image.take(*refused));
        EXPECT_FALSE(image.write(at("refused.dsi").c_str()));
        EXPECT_FALSE(std::filesystem::exists(root / "refused.dsi"));
    }
}

}  // namespace
