#include "render/frame/bloom_glare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>
#include <memory>
#include <utility>

#include "render/material/map.h"
#include "render/material/submap_testing.h"
#include "render/scene/aperture.h"
#include "render/scene/diaphragm.h"

namespace {

// A record over float buffers of the output size, the main set's lens
// block to set up.
struct post_fixture_t {
    tonemap_c tonemap;
    img_c reduced, light;
    float base_scale = 1.0f;
    develop_worker_t record{};
    bloom_glare_c post;

    post_fixture_t(int32_t width, int32_t height) {
        reduced.create(width, height, OZMSDK_IMG_FORMAT_RGB32F);
        light.create(width, height, OZMSDK_IMG_FORMAT_RGB32F);
        record.tonemap = &tonemap;
        record.set = TONEMAP_SET_MAIN;
        record.reduced = &reduced;
        record.light = &light;
        record.base_scale = &base_scale;
        record.bands = 3;
    }
    pblock_c& lens() { return tonemap.lens[TONEMAP_SET_MAIN]; }
    float* at(const img_c& image, int32_t x, int32_t y) {
        return reinterpret_cast<float*>(image.buf()) + (size_t(y) * image.w() + x) * 3;
    }
    void use_glare(int32_t glare, int32_t aberration) {
        lens().set_int(TONEMAP_LENS_USE_GLARE, 1);
        lens().set_int(TONEMAP_LENS_GLARE, glare);
        lens().set_int(TONEMAP_LENS_GLARE_AB, aberration);
    }
    // A map row switched on whose scalar is field(u, v).
    void set_map(int32_t value, std::function<float(double, double)> field) {
        auto* map = static_cast<lvx_map_c*>(lens().custom_data(value));
        map->submap = std::make_unique<test_submap_c>([field](double u, double v, bool) {
            const float s = field(u, v);
            return color3_t{s, s, s};
        });
        map->factor_block.set_int(MAP_ACTIVE, 1);
    }
    // Per channel: the light's sum and its spread (mean squared distance
    // from the point) along x and along y.
    struct moments_t {
        double sum[3] = {}, xx[3] = {}, yy[3] = {};
    };
    moments_t moments(int32_t px, int32_t py) {
        moments_t m;
        for (int32_t y = 0; y < light.h(); ++y)
            for (int32_t x = 0; x < light.w(); ++x) {
                // Circular distances: the pattern wraps around the grid.
                const double dx = std::remainder(x - px, double(light.w()));
                const double dy = std::remainder(y - py, double(light.h()));
                for (int c = 0; c < 3; ++c) {
                    const double v = at(light, x, y)[c];
                    m.sum[c] += v;
                    m.xx[c] += v * dx * dx;
                    m.yy[c] += v * dy * dy;
                }
            }
        for (int c = 0; c < 3; ++c) m.xx[c] /= m.sum[c], m.yy[c] /= m.sum[c];
        return m;
    }
};

// Opening pixels of the iris drawn at the grid's size: with a 256 grid on
// a 256-pixel output the aperture is this picture one to one.
int64_t iris_cells(const lvx_diaphragm_c& diaphragm, int32_t size) {
    img_c iris(size, size, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    draw_iris(diaphragm, iris, false);
    int64_t cells = 0;
    for (int32_t i = 0; i < size * size; ++i) cells += iris.buf()[i * 3 + 1] > 127;
    return cells;
}

}  // namespace

TEST(BloomGlare, GridIsThePowerOfTwoOfTheLargerSide) {
    const struct {
        int32_t width, height, log2;
    } cases[] = {{1, 1, 1}, {2, 1, 1}, {3, 2, 2}, {16, 9, 4}, {17, 9, 5}, {1920, 1080, 11}, {100, 1024, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(bloom_glare_grid_log2(c.width, c.height), c.log2) << c.width << "x" << c.height;
}

TEST(BloomGlare, BaseLightKeepsWhatBloomAndGlareLeave) {
    const struct {
        int32_t use_bloom, bloom, use_glare, glare;
        float base;
    } cases[] = {
        {1, 100, 0, 50, 0.75f},
        {1, 50, 0, 50, 1.0f - 0.25f * std::pow(0.5f, 1.5f)},
        {0, 100, 0, 50, 1.0f},
        {0, 100, 1, 100, 0.0f},
        {0, 100, 1, 50, 0.75f},
        {1, 100, 1, 50, 0.5625f},
        // Strengths past their rows' ranges count as the nearest end: Bloom 0
        // would divide by zero, Glare 250 turn the base light negative.
        {1, 0, 0, 50, 1.0f - 0.25f * 0.001f},
        {0, 100, 1, 250, 0.0f},
    };
    for (const auto& c : cases) {
        post_fixture_t f(32, 32);
        f.at(f.reduced, 3, 3)[1] = 1.0f;
        f.lens().set_int(TONEMAP_LENS_USE_BLOOM, c.use_bloom);
        f.lens().set_int(TONEMAP_LENS_BLOOM, c.bloom);
        f.lens().set_int(TONEMAP_LENS_USE_GLARE, c.use_glare);
        f.lens().set_int(TONEMAP_LENS_GLARE, c.glare);
        f.post.apply(f.record);
        EXPECT_NEAR(f.base_scale, c.base, 1e-6f)
            << c.use_bloom << " " << c.bloom << " " << c.use_glare << " " << c.glare;
        bool any = false;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x)
                for (int i = 0; i < 3; ++i) {
                    ASSERT_TRUE(std::isfinite(f.at(f.light, x, y)[i]));
                    any = any || f.at(f.light, x, y)[i] != 0.0f;
                }
        EXPECT_EQ(any, c.use_bloom || c.use_glare);
    }
}

// 255 / N^2 times the kernel about the point, wrapping around the 16 x 16
// grid of a 12 x 10 output.
TEST(BloomGlare, BloomSpreadsAPointByItsKernel) {
    for (const int32_t bloom : {100, 30}) {
        post_fixture_t f(12, 10);
        const float point[3] = {1.0f, 2.0f, 0.5f};
        for (int c = 0; c < 3; ++c) f.at(f.reduced, 1, 8)[c] = point[c];
        f.lens().set_int(TONEMAP_LENS_USE_BLOOM, 1);
        f.lens().set_int(TONEMAP_LENS_BLOOM, bloom);
        f.post.apply(f.record);

        const double x = std::pow(bloom / 100.0, 1.5), t = 12, n = 16;
        for (int32_t l = 0; l < 10; ++l)
            for (int32_t m = 0; m < 12; ++m) {
                const double dx = std::remainder(m - 1, n), dy = std::remainder(l - 8, n);
                const double kernel = 1.0 / (5000.0 / (t * t * x) * (dx * dx + dy * dy) + 1.0);
                for (int c = 0; c < 3; ++c) {
                    const double expected = 255.0 / (n * n) * kernel * point[c];
                    EXPECT_NEAR(f.at(f.light, m, l)[c], expected, 1e-6 + expected * 1e-4)
                        << "bloom " << bloom << " at " << m << "," << l << " channel " << c;
                }
            }
    }
}

// A point's glare light sums to v^2 / 1024 times the point and the number
// of open aperture cells, the same in every channel without aberration.
TEST(BloomGlare, GlareOfThePointFollowsTheIrisOpening) {
    lvx_diaphragm_c wide;
    wide.iris_block.set_int(DIAPHRAGM_IRIS, IRIS_CIRCULAR);
    wide.fnumber_block.set_float(DIAPHRAGM_FNUMBER, 4.0f);
    const lvx_diaphragm_c defaults;
    const lvx_diaphragm_c* const diaphragms[] = {&wide, nullptr};
    for (const lvx_diaphragm_c* diaphragm : diaphragms) {
        post_fixture_t f(256, 256);
        f.record.diaphragm = diaphragm;
        f.use_glare(50, 0);
        const float point[3] = {2.0f, 1.0f, 0.5f};
        for (int c = 0; c < 3; ++c) f.at(f.reduced, 100, 30)[c] = point[c];
        f.post.apply(f.record);

        const double cells = double(iris_cells(diaphragm ? *diaphragm : defaults, 256));
        ASSERT_GT(cells, 1000);
        const auto m = f.moments(100, 30);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.sum[c], 0.0625 * cells / 1024 * point[c], 2e-3 * m.sum[c]) << (diaphragm ? "f/4" : "f/8");
        // A round opening spreads alike along both axes.
        if (diaphragm) {
            EXPECT_NEAR(m.xx[1], m.yy[1], 0.02 * m.xx[1]);
        }
        EXPECT_FLOAT_EQ(f.base_scale, 0.75f);
    }
}

// A slit wide across the map and narrow up it spreads light up and down;
// an obstacle of 0.5 leaves a quarter of the light.
TEST(BloomGlare, GlareFollowsTheApertureAndObstacleMaps) {
    auto slit = [](double, double v) { return std::fabs(v - 0.5) < 0.05 ? 1.0f : 0.0f; };
    int64_t open_rows = 0;
    for (int32_t j = 0; j < 256; ++j) open_rows += std::fabs(1.0 - j / 256.0 - 0.5) < 0.05;

    for (const float obstacle : {1.0f, 0.5f}) {
        post_fixture_t f(256, 256);
        f.use_glare(100, 0);
        f.set_map(TONEMAP_LENS_APERTURE, slit);
        if (obstacle != 1.0f) f.set_map(TONEMAP_LENS_OBSTACLE, [=](double, double) { return obstacle; });
        f.at(f.reduced, 20, 200)[0] = 1.0f;
        f.post.apply(f.record);
        const auto m = f.moments(20, 200);
        EXPECT_NEAR(m.sum[0], obstacle * obstacle * double(open_rows) * 256 / 1024, 2e-3 * m.sum[0]);
        EXPECT_GT(m.yy[0], 20 * m.xx[0]);
        EXPECT_NEAR(m.sum[1], 0.0, 1e-5 * m.sum[0]);  // green shares red's transform
    }
}

// With aberration the red aperture spans the most cells: red's pattern is
// the narrowest and the brightest in sum, blue's the widest.
TEST(BloomGlare, AberrationScalesTheApertureByChannel) {
    post_fixture_t f(256, 256);
    f.use_glare(50, 100);
    for (int c = 0; c < 3; ++c) f.at(f.reduced, 128, 128)[c] = 1.0f;
    f.post.apply(f.record);
    const auto m = f.moments(128, 128);
    // The aperture's cells grow with 1 / O^2: O is 0.8, 0.9 and 1.
    EXPECT_NEAR(m.sum[0] / m.sum[2], 1 / 0.64, 0.05);
    EXPECT_NEAR(m.sum[1] / m.sum[2], 1 / 0.81, 0.05);
    EXPECT_LT(m.xx[0], m.xx[1]);
    EXPECT_LT(m.xx[1], m.xx[2]);
}

// Kernels kept from one develop serve the next only while nothing they
// depend on has changed: after every change the light equals that of
// kernels made afresh. (At f/16 the iris opening is small enough on this
// grid for its shape and angle to show.)
TEST(BloomGlare, KeptKernelsFollowTheSettings) {
    using change_t = std::function<void(post_fixture_t&, lvx_diaphragm_c&)>;
    const change_t changes[] = {
        [](post_fixture_t& f, lvx_diaphragm_c&) { f.lens().set_int(TONEMAP_LENS_USE_BLOOM, 1); },
        [](post_fixture_t&, lvx_diaphragm_c&) {},
        [](post_fixture_t& f, lvx_diaphragm_c&) { f.lens().set_int(TONEMAP_LENS_BLOOM, 80); },
        [](post_fixture_t& f, lvx_diaphragm_c&) { f.use_glare(40, 0); },
        [](post_fixture_t& f, lvx_diaphragm_c&) { f.lens().set_int(TONEMAP_LENS_GLARE_AB, 60); },
        [](post_fixture_t& f, lvx_diaphragm_c&) { f.lens().set_int(TONEMAP_LENS_GLARE, 70); },
        [](post_fixture_t&, lvx_diaphragm_c& d) { d.fnumber_block.set_float(DIAPHRAGM_FNUMBER, 16.0f); },
        [](post_fixture_t&, lvx_diaphragm_c& d) { d.iris_block.set_int(DIAPHRAGM_IRIS, IRIS_PENTAGONAL); },
        [](post_fixture_t&, lvx_diaphragm_c& d) { d.angle_block.set_int(DIAPHRAGM_ANGLE, 30); },
        [](post_fixture_t& f, lvx_diaphragm_c&) { f.lens().set_int(TONEMAP_LENS_USE_BLOOM, 0); },
        [](post_fixture_t& f, lvx_diaphragm_c&) { f.record.bands = 1; },
    };
    auto place_points = [](post_fixture_t& f) {
        for (int c = 0; c < 3; ++c) f.at(f.reduced, 10, 20)[c] = 1.0f + c;
        f.at(f.reduced, 50, 3)[1] = 4.0f;
    };
    post_fixture_t kept(64, 48);
    lvx_diaphragm_c kept_diaphragm;
    kept.record.diaphragm = &kept_diaphragm;
    place_points(kept);
    const size_t bytes = size_t(64) * 48 * 3 * sizeof(float);
    std::vector<float> previous;
    for (size_t step = 0; step < std::size(changes); ++step) {
        changes[step](kept, kept_diaphragm);
        kept.light.clear();
        kept.base_scale = 1.0f;
        kept.post.apply(kept.record);

        post_fixture_t fresh(64, 48);
        lvx_diaphragm_c fresh_diaphragm;
        fresh.record.diaphragm = &fresh_diaphragm;
        place_points(fresh);
        for (size_t k = 0; k <= step; ++k) changes[k](fresh, fresh_diaphragm);
        fresh.post.apply(fresh.record);

        EXPECT_EQ(kept.base_scale, fresh.base_scale) << "step " << step;
        EXPECT_EQ(std::memcmp(kept.light.buf(), fresh.light.buf(), bytes), 0) << "step " << step;
        const auto* light = reinterpret_cast<const float*>(kept.light.buf());
        const std::vector<float> now(light, light + bytes / sizeof(float));
        // Every change but the empty one and the bands changes the light.
        if (step != 1 && step != 10) {
            EXPECT_NE(now, previous) << "step " << step;
        }
        previous = now;
    }
}

// Under an active map the kernels are made at every apply, in grids kept
// for it: each apply's light equals that of kernels made afresh, whatever
// the applies before it made.
TEST(BloomGlare, KernelsMadeAgainUnderAMapMatchFreshOnes) {
    const std::function<float(double, double)> fields[] = {
        [](double, double v) { return std::fabs(v - 0.5) < 0.05 ? 1.0f : 0.0f; },
        [](double u, double) { return std::fabs(u - 0.5) < 0.2 ? 1.0f : 0.0f; },
        [](double, double) { return 1.0f; },
    };
    auto set_up = [](post_fixture_t& f, const std::function<float(double, double)>& field, bool bloom) {
        f.use_glare(80, 60);
        f.lens().set_int(TONEMAP_LENS_USE_BLOOM, bloom);
        f.set_map(TONEMAP_LENS_APERTURE, field);
        for (int c = 0; c < 3; ++c) f.at(f.reduced, 10, 20)[c] = 1.0f + c;
    };
    post_fixture_t kept(64, 48);
    const size_t bytes = size_t(64) * 48 * 3 * sizeof(float);
    for (size_t step = 0; step < 2 * std::size(fields); ++step) {
        const bool bloom = step % 2 == 0;
        set_up(kept, fields[step / 2], bloom);
        kept.light.clear();
        kept.base_scale = 1.0f;
        ASSERT_TRUE(kept.post.apply(kept.record));

        post_fixture_t fresh(64, 48);
        set_up(fresh, fields[step / 2], bloom);
        ASSERT_TRUE(fresh.post.apply(fresh.record));
        EXPECT_EQ(kept.base_scale, fresh.base_scale) << "step " << step;
        EXPECT_EQ(std::memcmp(kept.light.buf(), fresh.light.buf(), bytes), 0) << "step " << step;
    }
}

namespace {

// The squared magnitude of sum over the cells of e^(-2 pi i (ky y + kx x) / n)
// on an n x n grid whose open cells (y, x) are given, for each ky of rows
// and every kx: a plain Fourier sum in double precision, down the open
// columns for those rows only, then along them.
std::vector<std::vector<double>> spectrum_rows(const std::vector<std::pair<int32_t, int32_t>>& open, int32_t n,
                                               const std::vector<int32_t>& rows) {
    const double two_pi = 6.283185307179586;
    std::vector<double> cosines(size_t(n), 0.0), sines(size_t(n), 0.0);
    for (int32_t m = 0; m < n; ++m) {
        cosines[size_t(m)] = std::cos(two_pi * m / n);
        sines[size_t(m)] = std::sin(two_pi * m / n);
    }
    const double* c = cosines.data();
    const double* s = sines.data();
    std::vector<int32_t> columns;
    for (const auto& cell : open) columns.push_back(cell.second);
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    std::vector<std::vector<double>> out;
    for (const int32_t ky : rows) {
        // Down the columns: re - i im per column x.
        std::vector<double> re_column(size_t(n), 0.0), im_column(size_t(n), 0.0);
        for (const auto& [y, x] : open) {
            const size_t m = size_t(int64_t(ky) * y % n);
            re_column[size_t(x)] += c[m];
            im_column[size_t(x)] -= s[m];
        }
        const double* re = re_column.data();
        const double* im = im_column.data();
        std::vector<double> power(size_t(n), 0.0);
        for (int32_t kx = 0; kx < n; ++kx) {
            double r = 0, i = 0;
            for (const int32_t x : columns) {
                const size_t m = size_t(int64_t(kx) * x % n);
                r += re[x] * c[m] + im[x] * s[m];
                i += im[x] * c[m] - re[x] * s[m];
            }
            power[size_t(kx)] = r * r + i * i;
        }
        out.push_back(std::move(power));
    }
    return out;
}

}  // namespace

// On a wide output the aperture spans few grid cells, so its transforms
// take a smaller grid than the frame's: a point's pattern is still the
// power spectrum of the aperture on the frame's grid, here summed plainly
// on the rows the output shows, from the iris or from an "Aperture" map
// open everywhere (whose autocorrelation reaches farthest), v N^2 / 32
// times the point per way in and out.
TEST(BloomGlare, GlareOfTheWideOutputIsTheApertureSpectrumOnTheFullGrid) {
    constexpr int32_t width = 1920, height = 6, n = 2048;
    constexpr int32_t px = 1000, py = 2;
    img_c iris(n, n, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    draw_iris(lvx_diaphragm_c(), iris, false);
    const double p = 0.36 * n * n / 32;  // v = 0.6^2
    // The forward transform's 1 / N^2, squared, and the 1 / N^2 of the pattern.
    const double scale = p * p / (double(n) * n) / (double(n) * n) / (double(n) * n);
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < height; ++y) rows.push_back((y - py + n) % n);
    // One object for both, so the second's kernels are made in the first's
    // scratch, sized for the wider aperture.
    post_fixture_t f(width, height);
    f.use_glare(60, 100);
    f.set_map(TONEMAP_LENS_APERTURE, [](double, double) { return 1.0f; });
    for (int c = 0; c < 3; ++c) f.at(f.reduced, px, py)[c] = 1.0f + c;
    for (const bool open_map : {true, false}) {
        static_cast<lvx_map_c*>(f.lens().custom_data(TONEMAP_LENS_APERTURE))->factor_block.set_int(MAP_ACTIVE, open_map);
        ASSERT_TRUE(f.post.apply(f.record));
        for (int c = 0; c < 3; ++c) {
            std::vector<std::pair<int32_t, int32_t>> open;
            const double o = (1.0 - (2 - c) * 0.1) * width / 256;
            for (int32_t j = 0; j < n; ++j)
                for (int32_t k = 0; k < n; ++k) {
                    const double s = (0.5 - double(j) / n) * o + 0.5, u = (double(k) / n - 0.5) * o + 0.5;
                    if (s < 0 || s > 1 || u < 0 || u > 1) continue;
                    const size_t ix = size_t(u * n), iy = size_t(s * n);
                    if (open_map || (ix < size_t(n) && iy < size_t(n) && iris.buf()[(iy * n + ix) * 3 + 1] > 127))
                        open.push_back({(j + n / 2) % n, (k + n / 2) % n});
                }
            const std::vector<std::vector<double>> power = spectrum_rows(open, n, rows);
            const double top = scale * double(open.size()) * double(open.size()) * (1 + c);
            ASSERT_GT(top, 0.0);
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const double expected = scale * power[size_t(y)][size_t((x - px + n) % n)] * (1 + c);
                    ASSERT_NEAR(f.at(f.light, x, y)[c], expected, 2e-6 * top)
                        << (open_map ? "map " : "iris ") << c << " " << x << " " << y;
                }
        }
    }
}
