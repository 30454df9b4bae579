#include "render/engine/thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/engine/engine.h"
#include "render/engine/render_host_testing.h"

namespace {

// A worker writing into a full-storage frame of 16 x 16 pixels times s, so
// every pixel keeps its own XYZ.
class LightSampleSplat : public ::testing::Test {
protected:
    void make_frame(int32_t supersampling) {
        ASSERT_TRUE(host.buffer.create(FRAME_STORAGE_FULL, 16, 16, supersampling, nullptr));
    }

    light_sample_t record(double film_x, double film_y, double band_value) const {
        light_sample_t r;
        for (double& band : r.value.v) band = band_value;
        r.film_x = film_x;
        r.film_y = film_y;
        r.pixel_x = static_cast<int32_t>(std::floor(film_x));
        r.pixel_y = static_cast<int32_t>(std::floor(film_y));
        return r;
    }

    color3_t pixel(int32_t x, int32_t y) const { return host.buffer.channel(FRAME_CHANNEL_LAYER0)->get(x, y); }

    // The colour over the whole frame.
    color3_t total() const {
        color3_t sum{};
        for (int32_t y = 0; y < host.buffer.height(); ++y)
            for (int32_t x = 0; x < host.buffer.width(); ++x)
                for (int c = 0; c < 3; ++c) sum[c] += pixel(x, y)[c];
        return sum;
    }

    static color3_t xyz_of(const light_sample_t& r) {
        color3_t xyz;
        spectrum_to_xyz(r.value, xyz);
        return xyz;
    }

    lvx_engine_c engine;
    test_render_host_c host{engine};
    sample_block_counter_c blocks;
    lvx_thread_c worker{&blocks, 1, &engine.scene(), &host};
};

TEST_F(LightSampleSplat, PixelCentreGoesWhollyToItsPixel) {
    make_frame(1);
    const light_sample_t r = record(0.5, 0.5, 1.0);
    worker.splat_light_sample(r);
    const color3_t xyz = xyz_of(r);
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(pixel(0, 0)[c], xyz[c]);
        EXPECT_EQ(pixel(1, 0)[c], 0.0f);
        EXPECT_EQ(pixel(0, 1)[c], 0.0f);
        EXPECT_EQ(pixel(1, 1)[c], 0.0f);
    }
}

TEST_F(LightSampleSplat, PixelEdgeSplitsBetweenNeighbours) {
    make_frame(1);
    const light_sample_t r = record(1.0, 0.5, 1.0);
    worker.splat_light_sample(r);
    const color3_t xyz = xyz_of(r);
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(pixel(0, 0)[c], 0.5f * xyz[c]);
        EXPECT_FLOAT_EQ(pixel(1, 0)[c], 0.5f * xyz[c]);
        EXPECT_EQ(pixel(2, 0)[c], 0.0f);
        EXPECT_EQ(pixel(0, 1)[c], 0.0f);
    }
}

TEST_F(LightSampleSplat, WeightsOfOneRecordSumToOne) {
    for (int32_t s : {1, 2, 3}) {
        make_frame(s);
        const double films[][2] = {{10.3, 7.8}, {8.0, 8.0}, {5.99, 10.01}};
        for (const auto& film : films) {
            host.buffer.clear();
            const light_sample_t r = record(film[0], film[1], 1.0);
            worker.splat_light_sample(r);
            const color3_t xyz = xyz_of(r), sum = total();
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(sum[c], xyz[c], 1e-5 * xyz[c]) << "s " << s << " at " << film[0] << ", " << film[1];
        }
    }
}

TEST_F(LightSampleSplat, ClipsAtTheFrameEdge) {
    make_frame(2);
    const light_sample_t r = record(0.25, 0.25, 1.0);
    worker.splat_light_sample(r);
    const color3_t xyz = xyz_of(r), sum = total();
    // Part of the tent lies outside; what is inside lands, nothing wraps.
    EXPECT_GT(sum[1], 0.0f);
    EXPECT_LT(sum[1], xyz[1]);
    EXPECT_EQ(pixel(host.buffer.width() - 1, 0)[1], 0.0f);
    EXPECT_EQ(pixel(0, host.buffer.height() - 1)[1], 0.0f);
}

TEST_F(LightSampleSplat, DropsRecordsThatAreNotFiniteOrTooDark) {
    make_frame(1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double band : {nan, inf, -inf, 1e-12, -1.0, 0.0}) {
        worker.splat_light_sample(record(4.5, 4.5, band));
        const color3_t sum = total();
        EXPECT_EQ(sum[0], 0.0f) << band;
        EXPECT_EQ(sum[1], 0.0f) << band;
        EXPECT_EQ(sum[2], 0.0f) << band;
    }
    // One bad band is enough.
    light_sample_t r = record(4.5, 4.5, 1.0);
    r.value[7] = nan;
    worker.splat_light_sample(r);
    EXPECT_EQ(total()[1], 0.0f);
}

TEST_F(LightSampleSplat, GoesToTheRecordsLightLayer) {
    channel_enables_t enables{};
    enables.channel[FRAME_CHANNEL_LAYER0] = enables.channel[FRAME_CHANNEL_LAYER3] = 1;
    ASSERT_TRUE(host.buffer.create(FRAME_STORAGE_FULL, 16, 16, 1, &enables));
    light_sample_t r = record(2.5, 3.5, 1.0);
    r.layer = 3;
    worker.light_samples.add(r);
    worker.light_samples.add(r);
    worker.flush_light_samples();
    EXPECT_FLOAT_EQ(host.buffer.channel(FRAME_CHANNEL_LAYER3)->get(2, 3)[1], 2 * xyz_of(r)[1]);
    EXPECT_EQ(pixel(2, 3)[1], 0.0f);
    EXPECT_EQ(worker.light_samples.count(), 2);  // the kernel empties the list, not the flush
}

// A light subpath's record goes to the splat layer: each output pixel takes
// what the stored tent gives the stored pixels it covers.
TEST_F(LightSampleSplat, ThroughTheFilmEachOutputPixelTakesItsStoredPixelsWeights) {
    for (int32_t s : {1, 2, 3}) {
        make_frame(s);
        const double films[][2] = {{10.3, 7.8}, {8.0, 8.0}, {0.25, 5.99}, {16.0 * s - 0.1, 0.6}};
        for (const auto& film : films) {
            host.buffer.clear();
            light_sample_t r = record(film[0], film[1], 1.0);
            r.through_film = true;
            worker.splat_light_sample(r);
            EXPECT_EQ(total()[1], 0.0f) << "nothing reaches the camera subpaths' layer";
            const color3_t xyz = xyz_of(r);
            const auto tent = [s](int32_t x, double f) { return std::max(0.0, s - std::fabs(x + 0.5 - f)); };
            for (int32_t oy = 0; oy < 16; ++oy)
                for (int32_t ox = 0; ox < 16; ++ox) {
                    double w = 0;
                    for (int32_t y = oy * s; y < oy * s + s; ++y)
                        for (int32_t x = ox * s; x < ox * s + s; ++x) w += tent(x, film[0]) * tent(y, film[1]);
                    w /= double(s) * s * s * s;
                    const float got = host.buffer.splat_channel(FRAME_CHANNEL_LAYER0)->get(ox, oy)[1];
                    ASSERT_NEAR(got, w * xyz[1], 1e-5 * xyz[1]) << "s " << s << " at " << film[0] << ", " << film[1]
                                                                << ": output pixel " << ox << ", " << oy;
                }
        }
    }
}

}  // namespace
