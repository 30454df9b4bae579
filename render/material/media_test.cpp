/*
 * Checks the media stack together with the optics. It covers the ratios on entering and leaving
 * and their use by refract_direction, and the nesting of bodies. It also covers absorption
 * restarting at an exit point, the empty stack as empty space, growth past the initial storage,
 * and the clamping of indices and absorption distances read from files.
 */
#include "render/material/media.h"

#include "render/material/optics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The stack only compares material addresses; these stand in for materials.
const int glass_tag = 0, water_tag = 0, other_tag = 0;
// These are three separate objects, so they have three distinct addresses; their values are never
// read.
const material_c* const glass = reinterpret_cast<const material_c*>(&glass_tag);
const material_c* const water = reinterpret_cast<const material_c*>(&water_tag);
const material_c* const other = reinterpret_cast<const material_c*>(&other_tag);

ray_hit_t hit_at(double x, double y, double z) {
    ray_hit_t hit;
    hit.hit = 1;
    hit.position[0] = x;
    hit.position[1] = y;
    hit.position[2] = z;
    return hit;
}

// Sets colour 1 in every band and leaves the medium non-absorbing, so the only thing it sets is an
// index.
medium_t clear_medium(double index) {
    medium_t medium;
    for (int band = 0; band < spectrum_bands; ++band) medium.colour[band] = 1;
    medium.index = index;
    return medium;
}

medium_t absorbing_medium(double index, double colour, double distance) {
    medium_t medium = clear_medium(index);
    for (int band = 0; band < spectrum_bands; ++band) medium.colour[band] = colour;
    medium.absorbing = true;
    medium.absorption_distance = distance;
    return medium;
}

spectrum_t ones() {
    spectrum_t s;
    for (int band = 0; band < spectrum_bands; ++band) s[band] = 1;
    return s;
}

}  // namespace

TEST(Media, EnteringAndLeavingGlassFromEmptySpace) {
    lvx_media_c media;
    const ray_hit_t entry = hit_at(0, 0, 0);
    EXPECT_FALSE(media.leaving(glass));
    const double entering = media.index_ratio(glass, 1.5);
    EXPECT_DOUBLE_EQ(entering, 1.5);

    // Refracts with eta = 1 / 1.5 on the way in.
    const double n[3] = {0, 0, 1}, d[3] = {0.6, 0, -0.8};
    double inside[3];
    // The x component is 0.6 / 1.5 = 0.4, which is Snell's law with sine 0.6.
    refract_direction(d, n, 1 / entering, inside);
    EXPECT_NEAR(inside[0], 0.4, 1e-12);
    media.push(entry, glass, clear_medium(1.5), entering);
    ASSERT_EQ(media.depth(), 1);
    EXPECT_EQ(media.innermost().entering_hit.position[2], 0);

    // Any index the layer reports now, the way out uses the stored ratio.
    EXPECT_TRUE(media.leaving(glass));
    // 9.0 is ignored. The same material means leaving, so the 1.5 stored on push comes back, and
    // refracting with it undoes the way in.
    const double leaving = media.index_ratio(glass, 9.0);
    EXPECT_DOUBLE_EQ(leaving, 1.5);
    double out[3];
    refract_direction(inside, n, leaving, out);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], d[i], 1e-12);
    media.pop(hit_at(0, 0, -1));
    EXPECT_EQ(media.depth(), 0);
    EXPECT_DOUBLE_EQ(media.index_ratio(glass, 1.5), 1.5);
}

TEST(Media, WaterInsideGlassUsesTheGlassAsTheNearSide) {
    lvx_media_c media;
    media.push(hit_at(0, 0, 0), glass, clear_medium(1.5), 1.5);
    EXPECT_FALSE(media.leaving(water));
    const double ratio = media.index_ratio(water, 1.33);
    EXPECT_DOUBLE_EQ(ratio, 1.33 / 1.5);
    media.push(hit_at(0, 0, -1), water, clear_medium(1.33), ratio);
    EXPECT_TRUE(media.leaving(water));
    EXPECT_FALSE(media.leaving(glass));
    // A third body seen from the water.
    EXPECT_DOUBLE_EQ(media.index_ratio(other, 2.66), 2.0);
    // Out of the water, back in the glass.
    media.pop(hit_at(0, 0, -2));
    EXPECT_TRUE(media.leaving(glass));
    // The 1.0 is ignored; leaving the glass still uses its stored 1.5.
    EXPECT_DOUBLE_EQ(media.index_ratio(glass, 1.0), 1.5);
}

TEST(Media, LeavingAnInnerBodyRestartsTheOuterAbsorptionAtTheExit) {
    lvx_media_c media;
    media.push(hit_at(0, 0, 0), glass, absorbing_medium(1.5, 0.5, 1.0), 1.5);
    media.push(hit_at(0, 0, -1), water, clear_medium(1.33), 1.33 / 1.5);
    // The clear water absorbs nothing on its way through.
    spectrum_t through = ones();
    media.attenuate(hit_at(0, 0, -4), through);
    EXPECT_EQ(through[0], 1.0);
    media.pop(hit_at(0, 0, -4));
    // The pop moved the glass's last point from the entry at 0 to the exit at -4.
    EXPECT_EQ(media.innermost().entering_hit.position[2], -4);
    // Only the glass beyond the exit point absorbs: one distance, one half.
    media.attenuate(hit_at(0, 0, -5), through);
    // One unit of glass from -4 to -5 gives 0.5; measured from the entry at 0 it would have been
    // 0.5^5.
    for (int band = 0; band < spectrum_bands; ++band) EXPECT_NEAR(through[band], 0.5, 1e-12);
}

TEST(Media, AbsorptionHalvesOverOneDistanceAndQuartersOverTwo) {
    lvx_media_c media;
    const double distance = 10.24;
    media.push(hit_at(1, 2, 3), glass, absorbing_medium(1.5, 0.5, distance), 1.5);
    spectrum_t s = ones();
    media.attenuate(hit_at(1, 2 + distance, 3), s);
    EXPECT_NEAR(s[7], 0.5, 1e-12);
    // The last point moved, so the next stretch is measured from there.
    media.attenuate(hit_at(1, 2 + 3 * distance, 3), s);
    // The second stretch spans two distances, a further quarter: 0.5 x 0.25 = 0.125.
    EXPECT_NEAR(s[7], 0.125, 1e-12);
    EXPECT_DOUBLE_EQ(media.innermost().entering_hit.position[1], 2 + 3 * distance);
}

TEST(Media, EmptyStackIsEmptySpace) {
    lvx_media_c media;
    media.pop(hit_at(1, 1, 1));
    EXPECT_EQ(media.depth(), 0);
    spectrum_t s = ones();
    s[3] = 0.25;
    media.attenuate(hit_at(5, 5, 5), s);
    EXPECT_EQ(s[3], 0.25);
    EXPECT_EQ(s[4], 1.0);
    EXPECT_DOUBLE_EQ(media.index_ratio(glass, 1.5), 1.5);
}

TEST(Media, ClearKeepsStorageAndDeepNestingGrows) {
    lvx_media_c media;
    // This makes 200 entries, past the 64 given to the constructor. The indices 1..200 stay under
    // the 1000 cap, so the innermost keeps 200.
    for (int i = 0; i < 200; ++i) media.push(hit_at(0, 0, -i), i % 2 ? glass : water, clear_medium(1 + i), 1.0);
    ASSERT_EQ(media.depth(), 200);
    EXPECT_EQ(media.innermost().entering_hit.position[2], -199);
    EXPECT_EQ(media.innermost().index, 200);
    media.clear();
    EXPECT_EQ(media.depth(), 0);
    media.push(hit_at(0, 0, 0), glass, clear_medium(1.5), 1.5);
    // After clear, the first push lands at depth 1 and becomes the innermost.
    EXPECT_EQ(media.innermost().index, 1.5);
}

// Indices and absorption distances come from files; none may make a later
// division blow up.
TEST(Media, GuardsIndicesAndAbsorptionDistancesFromFiles) {
    lvx_media_c media;
    EXPECT_DOUBLE_EQ(media.index_ratio(glass, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(media.index_ratio(glass, std::nan("")), 1.0);
    media.push(hit_at(0, 0, 0), glass, absorbing_medium(0.0, 0.5, 0.0), 1.0);
    // The 0.0 index was raised to 1 on push, and the zero absorption distance was raised to the
    // shortest one.
    EXPECT_EQ(media.innermost().index, 1.0);
    EXPECT_DOUBLE_EQ(media.index_ratio(water, 1.33), 1.33);
    EXPECT_DOUBLE_EQ(media.index_ratio(water, 1e9), 1000.0);
    EXPECT_DOUBLE_EQ(media.index_ratio(water, -2.0), 1.0);

    // A zero absorption distance acts as the shortest one allowed.
    spectrum_t s = ones();
    media.attenuate(hit_at(0, 0, 0), s);
    // No distance has been travelled, so the zero exponent leaves 1.
    EXPECT_EQ(s[0], 1.0);
    media.attenuate(hit_at(0, 0, 0.004096), s);
    // The test takes 0.004096 scene units as one shortest distance, hence the half.
    EXPECT_NEAR(s[0], 0.5, 1e-9);
    media.attenuate(hit_at(0, 0, 1), s);
    EXPECT_GE(s[0], 0.0);
    // z = 1 is about 243 shortest distances away, giving 0.5^243, near 1e-73: tiny but neither
    // negative nor NaN.
    EXPECT_LT(s[0], 1e-60);
}
