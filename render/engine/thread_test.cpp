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

    // The tent of radius s a record at film position f gives stored pixel
    // x along one axis, unnormalised, folded at the frame's edges: the
    // record's mirror images about both edges add theirs.
    static double folded_tent(int32_t x, double f, int32_t s, int32_t size) {
        double w = 0;
        for (const double image : {f, -f, 2.0 * size - f}) w += std::max(0.0, s - std::fabs(x + 0.5 - image));
        return w;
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

// Anywhere, at the frame's edges and corners too: the filter folds there.
TEST_F(LightSampleSplat, WeightsOfOneRecordSumToOne) {
    for (int32_t s : {1, 2, 3}) {
        make_frame(s);
        const double edge = 16.0 * s;
        const double films[][2] = {{10.3, 7.8}, {8.0, 8.0}, {5.99, 10.01}, {0.25, 0.25},
                                   {edge - 0.1, 3.5}, {0.0, edge - 1e-9}, {edge - 0.5, edge - 0.5}};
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

// Beyond an edge the tent folds back onto the pixels inside: each stored
// pixel takes what the record and its mirror images about the edges give
// it, and nothing reaches the far side of the frame.
TEST_F(LightSampleSplat, FoldsAtTheFrameEdge) {
    for (int32_t s : {1, 2, 3}) {
        make_frame(s);
        const int32_t size = host.buffer.width();
        const double films[][2] = {{0.25, 0.25}, {size - 0.3, 5.5}, {7.2, size - 1.9}, {size - 0.01, size - 0.01}};
        for (const auto& film : films) {
            host.buffer.clear();
            const light_sample_t r = record(film[0], film[1], 1.0);
            worker.splat_light_sample(r);
            const color3_t xyz = xyz_of(r);
            for (int32_t y = 0; y < size; ++y)
                for (int32_t x = 0; x < size; ++x) {
                    const double w = folded_tent(x, film[0], s, size) * folded_tent(y, film[1], s, size) /
                                     (double(s) * s * s * s);
                    ASSERT_NEAR(pixel(x, y)[1], w * xyz[1], 1e-5 * xyz[1])
                        << "s " << s << " at " << film[0] << ", " << film[1] << ": pixel " << x << ", " << y;
                }
        }
    }
}

// The weights a camera sample gives with supersampling, which the frame
// divides its light by, fold the same way.
TEST_F(LightSampleSplat, SampleWeightsFoldAtTheFrameEdgeAsTheColourDoes) {
    for (int32_t s : {2, 3}) {
        make_frame(s);
        host.buffer.set_filter_radius(s);
        const int32_t size = host.buffer.width();
        const double films[][2] = {{0.25, 0.75}, {size - 1.5, 9.2}, {6.6, 6.4}};
        for (const auto& film : films) {
            host.buffer.clear();
            pixel_sample_t sample;
            sample.film_x = film[0];
            sample.film_y = film[1];
            sample.pixel_x = static_cast<int32_t>(std::floor(film[0]));
            sample.pixel_y = static_cast<int32_t>(std::floor(film[1]));
            worker.splat_sample_weight(sample);
            double sum = 0;
            for (int32_t y = 0; y < size; ++y)
                for (int32_t x = 0; x < size; ++x) {
                    const double w = folded_tent(x, film[0], s, size) * folded_tent(y, film[1], s, size) /
                                     (double(s) * s * s * s);
                    ASSERT_NEAR(host.buffer.pixel_weight(x, y), w, 1e-6)
                        << "s " << s << " at " << film[0] << ", " << film[1] << ": pixel " << x << ", " << y;
                    sum += host.buffer.pixel_weight(x, y);
                }
            EXPECT_NEAR(sum, 1.0, 1e-5);
        }
    }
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
// what the stored tent, folded at the frame's edges, gives the stored
// pixels it covers.
TEST_F(LightSampleSplat, ThroughTheFilmEachOutputPixelTakesItsStoredPixelsWeights) {
    for (int32_t s : {1, 2, 3}) {
        make_frame(s);
        const double films[][2] = {{10.3, 7.8}, {8.0, 8.0}, {0.25, 5.99}, {16.0 * s - 0.1, 0.6}, {0.1, 16.0 * s - 0.2}};
        for (const auto& film : films) {
            host.buffer.clear();
            light_sample_t r = record(film[0], film[1], 1.0);
            r.through_film = true;
            worker.splat_light_sample(r);
            EXPECT_EQ(total()[1], 0.0f) << "nothing reaches the camera subpaths' layer";
            const color3_t xyz = xyz_of(r);
            const auto tent = [s](int32_t x, double f) { return folded_tent(x, f, s, 16 * s); };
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
