#include "render/scene/aperture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "foundation/image/img.h"
#include "render/scene/custom_diaphragm.h"

namespace {

struct point_t {
    double x, y;
};

point_t sample(const aperture_shape_t& shape, double a, double b, double c, double radius = 1.0) {
    double out[2];
    sample_aperture(shape, out, a, b, c, radius);
    return {out[0], out[1]};
}

TEST(aperture_shape, iris_gives_the_corner_count) {
    EXPECT_EQ(aperture_shape(0, 0).corners, 0);
    EXPECT_EQ(aperture_shape(-3, 0).corners, 0);
    EXPECT_EQ(aperture_shape(1, 0).corners, 5);
    EXPECT_EQ(aperture_shape(5, 0).corners, 9);
    EXPECT_EQ(aperture_shape(7, 0).corners, 11);  // past the list, still a polygon

    lvx_diaphragm_c diaphragm;  // hexagonal, 0 degrees
    EXPECT_EQ(aperture_shape(diaphragm).corners, 6);
    diaphragm.iris_block.set_int(DIAPHRAGM_IRIS, 1);
    diaphragm.angle_block.set_int(DIAPHRAGM_ANGLE, 30);
    EXPECT_EQ(aperture_shape(diaphragm).corners, 5);
    EXPECT_EQ(aperture_shape(diaphragm).angle, 30);
}

TEST(sample_aperture, disc_stays_within_the_radius_and_ignores_a) {
    const aperture_shape_t disc = aperture_shape(0, 0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int i = 0; i < 2000; ++i) {
        const double b = uniform(rng), c = uniform(rng);
        const point_t p = sample(disc, 0.1, b, c, 2.5);
        EXPECT_LE(std::hypot(p.x, p.y), 2.5 + 1e-12);
        const point_t q = sample(disc, 0.5, b, c, 2.5);
        EXPECT_EQ(p.x, q.x);
        EXPECT_EQ(p.y, q.y);
    }
}

TEST(sample_aperture, polygon_corners_folding_and_turning) {
    const aperture_shape_t pentagon = aperture_shape(1, 0);
    // Sector 0, all weight on its first corner: corner 0 points to -y.
    const point_t corner = sample(pentagon, 0.1, 1.0, 0.0, 3.0);
    EXPECT_NEAR(corner.x, 0.0, 1e-6);
    EXPECT_NEAR(corner.y, -3.0, 1e-6);

    // Points of the far half of the square fold back into the triangle.
    const point_t folded = sample(pentagon, 0.3, 0.7, 0.6);
    const point_t plain = sample(pentagon, 0.3, 0.3, 0.4);
    EXPECT_NEAR(folded.x, plain.x, 1e-12);
    EXPECT_NEAR(folded.y, plain.y, 1e-12);

    // 72 degrees turns a pentagon onto itself: one sector further on.
    const aperture_shape_t turned = aperture_shape(1, 72);
    for (const double a : {0.05, 0.25, 0.5, 0.75}) {
        const point_t p = sample(turned, a, 0.2, 0.5);
        const point_t q = sample(pentagon, a + 0.2, 0.2, 0.5);
        EXPECT_NEAR(p.x, q.x, 1e-6) << a;
        EXPECT_NEAR(p.y, q.y, 1e-6) << a;
    }

    // a = 1 lands in the polygon too (sector n is sector 0 once round).
    const point_t last = sample(pentagon, 1.0, 1.0, 0.0);
    EXPECT_NEAR(last.x, corner.x / 3.0, 1e-6);
    EXPECT_NEAR(last.y, -1.0, 1e-6);
}

TEST(sample_aperture, polygon_points_are_uniform_over_its_area) {
    // The disc of radius 0.5 lies inside the hexagon of circumradius 1, so
    // its share of uniform points is its share of the area.
    const aperture_shape_t hexagon = aperture_shape(2, 0);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const int count = 200000;
    int inner = 0;
    double sum_x = 0, sum_y = 0;
    for (int i = 0; i < count; ++i) {
        const point_t p = sample(hexagon, uniform(rng), uniform(rng), uniform(rng));
        ASSERT_LE(std::hypot(p.x, p.y), 1.0 + 1e-9);
        inner += std::hypot(p.x, p.y) < 0.5;
        sum_x += p.x;
        sum_y += p.y;
    }
    const double expected = std::numbers::pi * 0.25 / (3.0 * std::sqrt(3.0) / 2.0);
    EXPECT_NEAR(double(inner) / count, expected, 0.005);
    EXPECT_NEAR(sum_x / count, 0.0, 0.005);
    EXPECT_NEAR(sum_y / count, 0.0, 0.005);
}

class draw_iris_test : public ::testing::Test {
protected:
    // A 100 x 100 image painted red, so untouched pixels show.
    void SetUp() override {
        ASSERT_TRUE(image.create(100, 100, OZMSDK_IMG_FORMAT_RGB8));
        image.fill(&img_red);
    }
    int level(int x, int y) const {
        const uint8_t* p = image.buffer + (size_t(y) * 100 + size_t(x)) * 3;
        return p[0] == p[1] && p[1] == p[2] ? p[0] : -1;  // -1: not grey
    }
    img_c image;
};

TEST_F(draw_iris_test, circular_opening_on_the_lens_body) {
    // f/4: lens body of radius 46 about (48, 48), opening of radius 23.
    draw_iris(aperture_shape(0, 0), 4.0f, image, false);
    EXPECT_EQ(level(48, 48), 255);
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        EXPECT_EQ(level(48 + 22 * dx, 48 + 22 * dy), 255);
        EXPECT_EQ(level(48 + 23 * dx, 48 + 23 * dy), 64);
        EXPECT_EQ(level(48 + 45 * dx, 48 + 45 * dy), 64);
        EXPECT_EQ(level(48 + 46 * dx, 48 + 46 * dy), -1);  // outside: left as it was
    }
    EXPECT_EQ(level(0, 0), -1);
}

TEST_F(draw_iris_test, polygon_points_its_first_corner_up) {
    lvx_diaphragm_c diaphragm;  // hexagonal, 0 degrees, f/8
    diaphragm.fnumber_block.set_float(DIAPHRAGM_FNUMBER, 4.0f);
    draw_iris(diaphragm, image, false);
    // Circumradius 23 towards the top and bottom corners; the side edges
    // stand at 23 cos 30 = 19.9.
    EXPECT_EQ(level(48, 48 - 22), 255);
    EXPECT_EQ(level(48, 48 + 22), 255);
    EXPECT_EQ(level(48 + 19, 48), 255);
    EXPECT_EQ(level(48 - 19, 48), 255);
    EXPECT_EQ(level(48 + 21, 48), 64);
    EXPECT_EQ(level(48 - 21, 48), 64);
    EXPECT_EQ(level(48, 48 - 24), 64);
}

TEST_F(draw_iris_test, supersampling_replaces_every_pixel) {
    draw_iris(aperture_shape(0, 0), 4.0f, image, true);
    double sum = 0;
    int blended = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const int v = level(x, y);
            ASSERT_GE(v, 0) << x << "," << y;
            sum += v;
            blended += v != 0 && v != 64 && v != 255;
        }
    }
    EXPECT_EQ(level(0, 0), 0);
    EXPECT_EQ(level(49, 49), 255);
    EXPECT_GT(blended, 0);  // edges are averaged
    // A body of radius 48 with an opening of radius 24 on it, by area.
    const double pi = std::numbers::pi;
    const double expected = 64 * pi * 48 * 48 + (255 - 64) * pi * 24 * 24;
    EXPECT_NEAR(sum, expected, expected * 0.01);
}

TEST_F(draw_iris_test, other_formats_and_tiny_images_are_left_alone) {
    img_c grey;
    ASSERT_TRUE(grey.create(20, 20, OZMSDK_IMG_FORMAT_RGBA8));
    draw_iris(aperture_shape(0, 0), 4.0f, grey, false);
    for (int64_t i = 0; i < grey.byte_size(0, 1); ++i) ASSERT_EQ(grey.buffer[i], 0);

    img_c tiny;  // no room for a lens body even at twice the size
    ASSERT_TRUE(tiny.create(4, 4, OZMSDK_IMG_FORMAT_RGB8));
    tiny.fill(&img_red);
    draw_iris(aperture_shape(2, 0), 4.0f, tiny, false);
    draw_iris(aperture_shape(2, 0), 4.0f, tiny, true);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(tiny.buffer[i * 3], img_red.r);
        EXPECT_EQ(tiny.buffer[i * 3 + 1], img_red.g);
    }
}

}  // namespace
