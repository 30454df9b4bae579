#include "render/engine/environment_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "render/engine/path_vertex.h"
#include "render/engine/thread.h"
#include "render/material/map.h"
#include "render/material/submap_testing.h"
#include "render/material/vec3.h"
#include "render/scene/scene.h"
#include "testing/trace_lines.h"

namespace {

using std::numbers::pi;
// One icosahedron face's chord triangle on the unit sphere.
const double face_area = std::sqrt(3.0) / 4 * std::pow(1 / std::sin(2 * pi / 5), 2);

// The direction that direction_to_uv sends to (u, v) without rotation.
void uv_direction(double u, double v, double d[3]) {
    const double azimuth = pi / 2 + 2 * pi * u, polar = -pi * v;
    d[0] = std::sin(polar) * std::sin(azimuth);
    d[1] = std::sin(polar) * std::cos(azimuth);
    d[2] = std::cos(polar);
}

constexpr double spot_radius = 10 * pi / 180;

// A grey sky with a disc of spot_radius about spot, 100 times as bright; on
// a map of maximum luminance 100, so both are linear (display colours would
// be gamma-decoded).
test_submap_c::field_t spot_field(const double spot[3]) {
    const double s[3] = {spot[0], spot[1], spot[2]};
    return [s](double u, double v, bool) {
        double d[3];
        uv_direction(u, v, d);
        const float grey = vec3_dot(d, s) > std::cos(spot_radius) ? 1.0f : 0.01f;
        return color3_t{{grey, grey, grey}};
    };
}

const double spot[3] = {0.3 / 0.9899494936611666, 0.5 / 0.9899494936611666, 0.8 / 0.9899494936611666};

// n directions at angle from centre, evenly around it.
std::vector<std::array<double, 3>> ring(const double centre[3], double angle, int32_t n) {
    double e1[3] = {-centre[1], centre[0], 0}, e2[3];
    vec3_normalise(e1);
    vec3_cross(centre, e1, e2);
    std::vector<std::array<double, 3>> out(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const double phi = 2 * pi * i / n;
        for (int k = 0; k < 3; ++k)
            out[size_t(i)][size_t(k)] = std::cos(angle) * centre[k] +
                                       std::sin(angle) * (std::cos(phi) * e1[k] + std::sin(phi) * e2[k]);
    }
    return out;
}

// Leaves of the fifth level are about face_area / 1024 and those of the
// fourth about face_area / 256; the spherical split keeps each within 30 %.
bool fifth_level(const ibl_triangle_t& leaf) { return leaf.area < face_area / 512; }

// A well-spread set of n unit directions, each standing for 4 pi / n sr.
void fibonacci_direction(int32_t i, int32_t n, double d[3]) {
    const double z = 1 - (2.0 * i + 1) / n, r = std::sqrt(1 - z * z);
    const double phi = i * pi * (3 - std::sqrt(5.0));
    d[0] = r * std::cos(phi);
    d[1] = r * std::sin(phi);
    d[2] = z;
}

// Cells of equal z bands and azimuth sectors.
constexpr int32_t bands = 8, sectors = 12;
int32_t cell_of(const double d[3]) {
    const int32_t band = std::min(bands - 1, int32_t((d[2] + 1) / 2 * bands));
    const double azimuth = std::atan2(d[1], d[0]) + pi;
    const int32_t sector = std::min(sectors - 1, int32_t(azimuth / (2 * pi) * sectors));
    return band * sectors + sector;
}

class EnvironmentMap : public ::testing::Test {
protected:
    EnvironmentMap() {
        const double low[3] = {-1, -2, -3}, high[3] = {3, 2, 1};
        // The box keeps its first point only once finished.
        scene.bbox.add_point(low);
        scene.bbox.finish();
        scene.bbox.add_point(high);
        scene.bbox.finish();
    }

    lvx_map_c& map() { return *static_cast<lvx_map_c*>(scene.environment_block.custom_data(MAPPING_MAP)); }

    test_submap_c& use(test_submap_c::field_t field) {
        scene.environment_block.set_int(MAPPING_USE, 1);
        map().factor_block.set_int(MAP_ACTIVE, 1);
        auto submap = std::make_unique<test_submap_c>(std::move(field));
        test_submap_c& result = *submap;
        map().submap = std::move(submap);
        return result;
    }

    void use_spot() { use(spot_field(spot)).luminance = 100.0f; }

    void build() { ibl.build(&trace, scene); }

    // The leaves along the rim of a disc about centre are split down to the
    // fifth level. The split follows the samples a triangle takes, so where
    // the rim only clips a corner of one, it may stop a level early.
    void expect_edge_followed(const double centre[3]) {
        int32_t fifth = 0;
        const auto rim = ring(centre, spot_radius, 72);
        for (const auto& d : rim) {
            const ibl_triangle_t& leaf = ibl.find_leaf(d.data());
            EXPECT_LT(leaf.area, face_area / 128);
            fifth += fifth_level(leaf);
        }
        EXPECT_GE(fifth, int32_t(rim.size()) * 9 / 10);
    }

    void expect_empty() {
        EXPECT_EQ(ibl.count, 0);
        EXPECT_TRUE(ibl.records.empty());
        for (const auto& root : ibl.roots) EXPECT_EQ(root, nullptr);
        const double up[3] = {0, 0, 1};
        EXPECT_EQ(ibl.density(up), 0);
        path_vertex_t start;
        start.light_factor = -1;
        EXPECT_FALSE(ibl.sample(&worker, start));
        EXPECT_EQ(start.light_factor, -1);
    }

    lvx_scene_c scene;
    lvx_ibl_c ibl;
    trace_lines_c trace;
    sample_block_counter_c blocks;
    lvx_thread_c worker{&blocks, 7, nullptr};
};

TEST_F(EnvironmentMap, UniformMapStopsEveryFaceAtOnce) {
    use(test_submap_c::constant(0.5f));
    build();
    ASSERT_EQ(ibl.count, 20);
    EXPECT_EQ(trace.text(), "- IBL map  : 20\n");
    ASSERT_EQ(ibl.records.size(), 20u);
    const double weight = ibl.records[0].cdf_high - ibl.records[0].cdf_low;
    EXPECT_GT(weight, 0);
    for (int32_t i = 0; i < 20; ++i) {
        const ibl_triangle_t& r = ibl.records[i];
        EXPECT_NEAR(r.area, face_area, 1e-12);
        EXPECT_NEAR(r.cdf_high - r.cdf_low, weight, 1e-12 * weight);
        EXPECT_EQ(r.cdf_low, i ? ibl.records[i - 1].cdf_high : 0.0);
        EXPECT_EQ(ibl.roots[i]->children[0], nullptr);
        EXPECT_EQ(ibl.roots[i]->first_leaf, i);
    }
    EXPECT_EQ(ibl.records.back().cdf_high, ibl.total);
}

TEST_F(EnvironmentMap, LeavesAreFoundByTheirOwnPlanes) {
    use_spot();
    build();
    ASSERT_GT(ibl.count, 20);
    for (int32_t i = 0; i < ibl.count; ++i) {
        const ibl_triangle_t& r = ibl.records[i];
        double centre[3];
        for (int k = 0; k < 3; ++k) centre[k] = r.a[k] + r.b[k] + r.c[k];
        vec3_normalise(centre);
        EXPECT_EQ(&ibl.find_leaf(centre), &r) << "leaf " << i;
    }
    // A point just inside a face's A corner (its first leaf keeps that
    // corner) is admitted by that face alone.
    for (int32_t face = 0; face < 20; ++face) {
        const ibl_triangle_t& leaf = ibl.records[ibl.roots[face]->first_leaf];
        double corner[3];
        for (int k = 0; k < 3; ++k) corner[k] = 0.98 * leaf.a[k] + 0.01 * (leaf.b[k] + leaf.c[k]);
        vec3_normalise(corner);
        for (int32_t other = 0; other < 20; ++other)
            EXPECT_EQ(lvx_ibl_c::locate(ibl.roots[other].get(), corner, true) != nullptr, other == face)
                << face << " " << other;
    }
}

TEST_F(EnvironmentMap, BrightSpotSubdividesAroundIt) {
    use_spot();
    build();
    EXPECT_GT(ibl.count, 20);
    EXPECT_EQ(trace.text(), "- IBL map  : " + std::to_string(ibl.count) + "\n");
    EXPECT_EQ(int32_t(ibl.records.size()), ibl.count);

    // Splitting follows the disc's edge down to the fifth level and goes no
    // further; inside the disc the map is flat again, so the leaf at its
    // centre stopped earlier, and the opposite face never splits.
    expect_edge_followed(spot);
    for (const ibl_triangle_t& r : ibl.records) EXPECT_GT(r.area, face_area / 2048);
    EXPECT_FALSE(fifth_level(ibl.find_leaf(spot)));
    const double away[3] = {-spot[0], -spot[1], -spot[2]};
    EXPECT_NEAR(ibl.find_leaf(away).area, face_area, 1e-12);

    // Leaves well inside and well outside the disc are weighted by
    // luminance x area: 100 times as much per area inside.
    double inside = 0, outside = 0;
    for (const ibl_triangle_t& r : ibl.records) {
        double centre[3];
        for (int k = 0; k < 3; ++k) centre[k] = r.a[k] + r.b[k] + r.c[k];
        vec3_normalise(centre);
        const double per_area = (r.cdf_high - r.cdf_low) / r.area;
        const double cosine = vec3_dot(centre, spot);
        bool corners_inside = true;
        for (const double* corner : {r.a, r.b, r.c}) corners_inside &= vec3_dot(corner, spot) > std::cos(9 * pi / 180);
        if (corners_inside) {
            if (inside == 0) inside = per_area;
            EXPECT_NEAR(per_area, inside, 1e-6 * inside);
        } else if (cosine < std::cos(60 * pi / 180)) {
            if (outside == 0) outside = per_area;
            EXPECT_NEAR(per_area, outside, 1e-6 * outside);
        }
    }
    ASSERT_GT(outside, 0);
    EXPECT_NEAR(inside / outside, 100, 1e-3);
}

TEST_F(EnvironmentMap, AngleTurnsTheSubdivisionWithTheMap) {
    use_spot();
    scene.environment_block.set_int(MAPPING_ANGLE, 90);
    build();
    EXPECT_EQ(ibl.angle, 90.0f);
    // The map turned by 90 degrees shows the disc 90 degrees further in azimuth.
    const double turned[3] = {spot[1], -spot[0], spot[2]};
    expect_edge_followed(turned);
    for (const auto& d : ring(spot, spot_radius, 72)) EXPECT_FALSE(fifth_level(ibl.find_leaf(d.data())));
    EXPECT_GT(ibl.density(turned), 20 * ibl.density(spot));
    spectrum_t at_turned, at_spot;
    ibl.radiance(turned, at_turned);
    ibl.radiance(spot, at_spot);
    EXPECT_NEAR(at_turned[5], 100 * at_spot[5], 1e-9 * at_turned[5]);
}

struct map_case_t {
    const char* name;
    bool spot;
};

class EnvironmentMapDensity : public EnvironmentMap, public ::testing::WithParamInterface<map_case_t> {
protected:
    void SetUp() override {
        if (GetParam().spot)
            use_spot();
        else
            use(test_submap_c::constant(0.5f));
        build();
        ASSERT_GT(ibl.count, 0);
    }
};

TEST_P(EnvironmentMapDensity, IntegratesToOneOverTheSphere) {
    constexpr int32_t n = 400000;
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        double d[3];
        fibonacci_direction(i, n, d);
        sum += ibl.density(d);
    }
    EXPECT_NEAR(sum * 4 * pi / n, 1.0, 0.005);
}

// The directions sample picks fall into regions of the sphere as often as
// the density says (a chi-square test over 96 cells).
TEST_P(EnvironmentMapDensity, SampledDirectionsFollowTheDensity) {
    constexpr int32_t cells = bands * sectors;
    std::vector<double> expected(cells, 0.0), seen(cells, 0.0);
    constexpr int32_t lattice = 400000;
    for (int32_t i = 0; i < lattice; ++i) {
        double d[3];
        fibonacci_direction(i, lattice, d);
        expected[cell_of(d)] += ibl.density(d) * 4 * pi / lattice;
    }
    constexpr int32_t draws = 200000;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int32_t i = 0; i < draws; ++i) {
        double w[3];
        const double u1 = unit(random), u2 = unit(random), u3 = unit(random);
        ibl.sample_direction(u1, u2, u3, w);
        EXPECT_NEAR(vec3_dot(w, w), 1.0, 1e-12);
        seen[cell_of(w)] += 1;
    }
    double chi_square = 0;
    for (int32_t c = 0; c < cells; ++c) {
        const double e = expected[c] * draws;
        ASSERT_GT(e, 5) << "cell " << c;
        chi_square += (seen[c] - e) * (seen[c] - e) / e;
    }
    // 95 degrees of freedom: mean 95, deviation 14.
    EXPECT_LT(chi_square, 165);
}

INSTANTIATE_TEST_SUITE_P(Maps, EnvironmentMapDensity,
                         ::testing::Values(map_case_t{"uniform", false}, map_case_t{"spot", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnvironmentMap, StartVertexAgreesWithEvaluate) {
    use(test_submap_c::constant(0.5f));
    scene.environment_block.set_float(MAPPING_POWER, 250.0f);
    build();
    ASSERT_EQ(ibl.count, 20);
    const double* centre = scene.bbox.mid;
    const double radius = scene.bbox.radius;
    spectrum_t expected;
    double uv[2] = {0, 0};
    map().sample_spectrum(nullptr, nullptr, nullptr, uv, expected);

    for (int32_t i = 0; i < 200; ++i) {
        worker.sampler.next_sample();
        path_vertex_t start;
        ASSERT_TRUE(ibl.sample(&worker, start));

        double w[3], from_centre[3];
        for (int k = 0; k < 3; ++k) from_centre[k] = start.hit.position[k] - centre[k];
        EXPECT_NEAR(std::sqrt(vec3_dot(from_centre, from_centre)), 4096000.0, 1e-6);
        for (int k = 0; k < 3; ++k) w[k] = from_centre[k] / 4096000.0;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(start.hit.normal[k], -w[k], 1e-12);
        // Aimed into the disc of the scene's radius across the centre.
        EXPECT_NEAR(vec3_dot(start.incoming, start.incoming), 1.0, 1e-12);
        const double along = -vec3_dot(from_centre, start.incoming);
        double miss[3];
        for (int k = 0; k < 3; ++k) miss[k] = from_centre[k] + start.incoming[k] * along;
        EXPECT_LE(std::sqrt(vec3_dot(miss, miss)), radius * (1 + 1e-6));
        EXPECT_DOUBLE_EQ(start.light_factor, radius * radius);

        spectrum_t radiance, weighted;
        double factor = 0;
        ibl.evaluate(&worker, start, radiance, weighted, factor);
        EXPECT_DOUBLE_EQ(factor, radius * radius);
        const double density = ibl.density(w);
        for (int b = 0; b < spectrum_bands; ++b) {
            EXPECT_NEAR(radiance[b], expected[b] * 500, 1e-9 * radiance[b]);
            EXPECT_NEAR(weighted[b] * density, radiance[b], 1e-9 * radiance[b]);
            EXPECT_NEAR(start.throughput[b], weighted[b], 1e-9 * weighted[b]);
        }
    }
}

// What leaves the map empty: nothing to build, or nothing to weight by.
struct empty_case_t {
    const char* name;
    int32_t use;
    int32_t ibl;
    int32_t active;
    float grey;
    float max_luminance;
    const char* trace;
};

class EnvironmentMapEmpty : public EnvironmentMap, public ::testing::WithParamInterface<empty_case_t> {};

TEST_P(EnvironmentMapEmpty, BuildsNothing) {
    const empty_case_t& c = GetParam();
    use(test_submap_c::constant(c.grey)).luminance = c.max_luminance;
    scene.environment_block.set_int(MAPPING_USE, c.use);
    scene.environment_block.set_int(MAPPING_IBL, c.ibl);
    map().factor_block.set_int(MAP_ACTIVE, c.active);
    build();
    expect_empty();
    EXPECT_EQ(trace.text(), c.trace);

    path_vertex_t escape;
    escape.hit.position[2] = 4096000.0;
    spectrum_t radiance, weighted;
    radiance[0] = weighted[0] = 1;
    double factor = 1;
    ibl.evaluate(&worker, escape, radiance, weighted, factor);
    EXPECT_EQ(radiance[0], 0);
    EXPECT_EQ(weighted[0], 0);
    EXPECT_EQ(factor, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnvironmentMapEmpty,
    ::testing::Values(empty_case_t{"use_off", 0, 1, 1, 0.5f, 1.0f, ""},
                      empty_case_t{"environment_only", 1, 0, 1, 0.5f, 1.0f, ""},
                      empty_case_t{"map_inactive", 1, 1, 0, 0.5f, 1.0f, ""},
                      empty_case_t{"black_map", 1, 1, 1, 0.0f, 1.0f, "- IBL map  : 0\n"},
                      empty_case_t{"no_max_luminance", 1, 1, 1, 0.5f, 0.0f, "- IBL map  : 0\n"},
                      empty_case_t{"negative_max_luminance", 1, 1, 1, 0.5f, -2.0f, "- IBL map  : 0\n"},
                      empty_case_t{"infinite_map", 1, 1, 1, std::numeric_limits<float>::infinity(), 1.0f,
                                   "- IBL map  : 0\n"},
                      empty_case_t{"infinite_hdr_map", 1, 1, 1, std::numeric_limits<float>::infinity(), 4.0f,
                                   "- IBL map  : 0\n"},
                      empty_case_t{"nan_max_luminance", 1, 1, 1, 0.5f, std::numeric_limits<float>::quiet_NaN(),
                                   "- IBL map  : 0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnvironmentMap, ClearThenBuildAgainGivesTheSameMap) {
    use_spot();
    build();
    const std::vector<ibl_triangle_t> first = ibl.records;
    const double total = ibl.total;
    ASSERT_GT(first.size(), 20u);

    ibl.clear();
    expect_empty();

    build();
    ASSERT_EQ(ibl.records.size(), first.size());
    EXPECT_EQ(ibl.total, total);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(ibl.records[i].cdf_low, first[i].cdf_low);
        EXPECT_EQ(ibl.records[i].cdf_high, first[i].cdf_high);
        EXPECT_EQ(ibl.records[i].a[0], first[i].a[0]);
    }

    // A build replaces what was there.
    use(test_submap_c::constant(0.5f));
    build();
    EXPECT_EQ(ibl.count, 20);
    scene.environment_block.set_int(MAPPING_IBL, 0);
    build();
    expect_empty();
    const std::string line = "- IBL map  : " + std::to_string(first.size()) + "\n";
    EXPECT_EQ(trace.text(), line + line + "- IBL map  : 20\n");
}

}  // namespace
