/*
 * Drives tonemap_c::evaluate_keyframes through its blending rules and checks the blending set of
 * current afterwards. key() makes keyframes with layer 0's power and red and the master gain set,
 * and curve() switches on layer 0's transition map with a test submap whose value is the u it is
 * sampled at. Between two keyframes values ease, and outside them the nearest keyframe is copied.
 * Inside an active curve window, the window's keyframe power is scaled by the curve, so the
 * expected powers here are that power times u.
 */
#include <gtest/gtest.h>

#include <memory>

#include "render/frame/tonemap.h"
#include "render/material/map.h"
#include "render/material/submap_testing.h"

namespace {

class tonemap_blending : public ::testing::Test {
protected:
    // A keyframe with layer 0's power and red level and the master gain set.
    tonemap_keyframe_c& key(int32_t frame, float power, float red = 100.0f, float gain = 100.0f) {
        tonemap_keyframe_c& k = *tonemap.find_or_create_keyframe(frame);
        k.layer(1, 0).set_float(LAYER_POWER, power);
        k.layer(1, 0).set_float(LAYER_RED, red);
        k.master[1].set_float(MASTER_POWER_GAIN, gain);
        return k;
    }
    // Switches on layer 0's transition curve of k; its value is the u it
    // is sampled at.
    test_submap_c& curve(tonemap_keyframe_c& k, int32_t length) {
        // Once moved in, the submap is owned by the map; the returned reference stays valid while
        // the keyframe keeps that map.
        auto& map = *static_cast<lvx_map_c*>(k.layer(1, 0).custom_data(LAYER_MAP));
        auto owned = std::make_unique<test_submap_c>(
            [](double u, double, bool) { return color3_t{{0.0f, float(u), 0.0f}}; });
        test_submap_c& submap = *owned;
        map.submap = std::move(owned);
        // Both MAP_ACTIVE and a length are needed for a window; the_curve_window test shows that
        // lengths of 1 or less give none.
        map.factor_block.set_int(MAP_ACTIVE, 1);
        k.layer(1, 0).set_int(LAYER_LENGTH, length);
        return submap;
    }
    float state(int32_t value, int32_t layer = 0) const {
        return tonemap.current.layer(TONEMAP_SET_BLENDING, layer).get_float(value);
    }
    float power_at(int32_t frame) {
        tonemap.evaluate_keyframes(frame);
        return state(LAYER_POWER);
    }
    float gain() const { return tonemap.current.master[TONEMAP_SET_BLENDING].get_float(MASTER_POWER_GAIN); }

    tonemap_c tonemap;
};

TEST_F(tonemap_blending, without_keyframes_nothing_changes) {
    // Frame 5 is evaluated with an empty list, so the value set straight on current survives.
    tonemap.current.layer(1, 0).set_float(LAYER_POWER, 42.0f);
    EXPECT_EQ(power_at(5), 42.0f);
}

TEST_F(tonemap_blending, outside_the_keyframes_the_nearest_one_is_copied) {
    tonemap_keyframe_c& first = key(10, 20.0f, 30.0f, 40.0f);
    first.layer(1, 3).set_text(LAYER_LABEL, "Sun");
    first.layer(1, 3).set_int(LAYER_KELVIN, 3000);
    tonemap_keyframe_c& last = key(30, 80.0f, 60.0f, 70.0f);
    // last's 50-frame curve reaches past frame 35, which the second half of the test checks.
    curve(last, 50);

    // Frame 0 lies before frame 10, so every block of the first keyframe is copied, including
    // layer 3's label and kelvin, which only it set.
    tonemap.evaluate_keyframes(0);
    EXPECT_EQ(state(LAYER_POWER), 20.0f);
    EXPECT_EQ(state(LAYER_RED), 30.0f);
    EXPECT_EQ(gain(), 40.0f);
    EXPECT_STREQ(tonemap.current.layer(1, 3).text(LAYER_LABEL), "Sun");
    EXPECT_EQ(tonemap.current.layer(1, 3).get_int(LAYER_KELVIN), 3000);

    // Inside the last keyframe's window, but no later keyframe: no curve.
    tonemap.evaluate_keyframes(35);
    EXPECT_EQ(state(LAYER_POWER), 80.0f);
    EXPECT_EQ(state(LAYER_RED), 60.0f);
    EXPECT_EQ(gain(), 70.0f);
    // last never set layer 3, so its default 6500 comes through rather than first's 3000.
    EXPECT_EQ(tonemap.current.layer(1, 3).get_int(LAYER_KELVIN), 6500);
    // The map's switch is copied from last along with the other values.
    EXPECT_TRUE(tonemap.current.transition_active(1, 0));
    // The main set is never touched.
    EXPECT_EQ(tonemap.current.layer(0, 0).get_float(LAYER_POWER), 100.0f);
}

TEST_F(tonemap_blending, values_ease_in_and_out_between_keyframes) {
    key(0, 0.0f, 100.0f, 0.0f);
    key(4, 100.0f, 0.0f, 100.0f);
    const struct {
        int32_t frame;
        float m;
    } cases[] = {{0, 0.0f}, {1, 0.125f}, {2, 0.5f}, {3, 0.875f}};
    for (const auto& c : cases) {
        tonemap.evaluate_keyframes(c.frame);
        EXPECT_FLOAT_EQ(state(LAYER_POWER), 100.0f * c.m) << c.frame;
        EXPECT_FLOAT_EQ(state(LAYER_RED), 100.0f * (1.0f - c.m)) << c.frame;
        EXPECT_FLOAT_EQ(gain(), 100.0f * c.m) << c.frame;
    }
}

TEST_F(tonemap_blending, temperature_and_density_round_to_whole_numbers) {
    const struct {
        int32_t from, to, last_frame, frame, kelvin;
    } kelvins[] = {{2100, 2300, 2, 1, 2200}, {6500, 6700, 4, 1, 6525}, {6500, 6700, 4, 3, 6675}};
    for (const auto& c : kelvins) {
        // Clearing keeps each case's two keyframes from mixing with those of the previous case.
        tonemap.clear_keyframes();
        tonemap.find_or_create_keyframe(0)->layer(1, 5).set_int(LAYER_KELVIN, c.from);
        tonemap.find_or_create_keyframe(c.last_frame)->layer(1, 5).set_int(LAYER_KELVIN, c.to);
        tonemap.evaluate_keyframes(c.frame);
        EXPECT_EQ(tonemap.current.layer(1, 5).get_int(LAYER_KELVIN), c.kelvin) << c.from << " " << c.frame;
    }
    tonemap.clear_keyframes();
    tonemap.find_or_create_keyframe(0)->layer(1, 5).set_int(LAYER_DENSITY, 0);
    tonemap.find_or_create_keyframe(4)->layer(1, 5).set_int(LAYER_DENSITY, 100);
    tonemap.evaluate_keyframes(1);
    EXPECT_EQ(tonemap.current.layer(1, 5).get_int(LAYER_DENSITY), 13);  // floor(12.5 + 0.5)
}

TEST_F(tonemap_blending, switch_label_length_and_map_stay_those_of_prev) {
    tonemap_keyframe_c& prev = key(0, 10.0f);
    tonemap_keyframe_c& next = key(10, 90.0f);
    prev.layer(1, 0).set_int(LAYER_ACTIVE, 0);
    prev.layer(1, 0).set_text(LAYER_LABEL, "Before");
    prev.layer(1, 0).set_int(LAYER_LENGTH, 7);
    static_cast<lvx_map_c*>(prev.layer(1, 0).custom_data(LAYER_MAP))->factor_block.set_float(MAP_FACTOR, 33.0f);
    next.layer(1, 0).set_text(LAYER_LABEL, "After");
    next.layer(1, 0).set_int(LAYER_LENGTH, 9);
    static_cast<lvx_map_c*>(next.layer(1, 0).custom_data(LAYER_MAP))->factor_block.set_float(MAP_FACTOR, 66.0f);

    // Frame 5 is halfway, so the float power eases to 50, while the switch, label, length and map
    // factor come from prev unchanged.
    tonemap.evaluate_keyframes(5);
    const pblock_c& layer = tonemap.current.layer(1, 0);
    EXPECT_FLOAT_EQ(layer.get_float(LAYER_POWER), 50.0f);
    EXPECT_EQ(layer.get_int(LAYER_ACTIVE), 0);
    EXPECT_STREQ(layer.text(LAYER_LABEL), "Before");
    EXPECT_EQ(layer.get_int(LAYER_LENGTH), 7);
    EXPECT_FLOAT_EQ(static_cast<const lvx_map_c*>(layer.custom_data(LAYER_MAP))->factor(), 33.0f);
}

TEST_F(tonemap_blending, a_keyframe_frame_gives_its_values_unless_an_earlier_window_covers_it) {
    tonemap_keyframe_c& first = key(0, 10.0f);
    key(10, 50.0f);
    key(20, 90.0f);
    // Without a curve, frame 10 is the middle keyframe's own frame and gives its 50.
    EXPECT_EQ(power_at(10), 50.0f);
    curve(first, 15);
    // first's 15-frame window now covers frame 10, so first's power 10 is scaled by the curve's
    // 0.7, giving 7.
    EXPECT_FLOAT_EQ(power_at(10), 10.0f * 21.0f / 30.0f);  // u = (2 * 10 + 1) / 30
}

TEST_F(tonemap_blending, the_curve_window_excludes_the_keyframe_and_its_end) {
    tonemap_keyframe_c& first = key(0, 100.0f);
    key(10, 100.0f);
    test_submap_c& submap = curve(first, 2);
    // Frame 1 is one frame into a 2-frame window: u = (2 × 1 + 1) / (2 × 2) samples the middle of
    // that frame's slot, and it scales the power of 100.
    EXPECT_FLOAT_EQ(power_at(1), 75.0f);  // u = 0.75
    EXPECT_DOUBLE_EQ(submap.last_uv[0], 0.75);
    EXPECT_DOUBLE_EQ(submap.last_uv[1], 0.1);
    // Both the keyframe's own frame and the window's end frame 2 lie outside the window.
    EXPECT_EQ(power_at(0), 100.0f);
    EXPECT_EQ(power_at(2), 100.0f);
    // A length of 1 leaves no frame strictly inside the window, and neither does 0 or a negative
    // length, so every frame gives the plain 100.
    for (int32_t length : {1, 0, -5}) {
        first.layer(1, 0).set_int(LAYER_LENGTH, length);
        for (int32_t f = 0; f < 10; ++f) EXPECT_EQ(power_at(f), 100.0f) << length << " " << f;
    }
    // Only the frame-1 evaluation reached the submap; no later call sampled it.
    EXPECT_EQ(submap.evaluations, 1);
}

TEST_F(tonemap_blending, an_active_curve_on_next_holds_the_power_then_takes_over) {
    key(0, 20.0f);
    tonemap_keyframe_c& middle = key(10, 80.0f, 0.0f);
    curve(middle, 4);
    key(30, 80.0f, 0.0f);
    // middle's active curve makes the span from frame 0 hold prev's power flat instead of easing
    // toward 80, while red still eases to 50 halfway.
    EXPECT_EQ(power_at(5), 20.0f);  // flat, not eased
    EXPECT_FLOAT_EQ(state(LAYER_RED), 50.0f);
    EXPECT_EQ(power_at(9), 20.0f);
    EXPECT_EQ(power_at(10), 80.0f);
    // At frame 11, u = (2 × 1 + 1) / 8 = 3/8 of middle's 80, which is 30; at frame 13, u = 7/8.
    EXPECT_FLOAT_EQ(power_at(11), 80.0f * 3.0f / 8.0f);
    EXPECT_FLOAT_EQ(power_at(13), 80.0f * 7.0f / 8.0f);
    // Frame 14 ends the 4-frame window, and easing between two 80s gives 80.
    EXPECT_EQ(power_at(14), 80.0f);
}

}  // namespace
