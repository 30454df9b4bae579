/*
 * Checks tonemap_c outside the pixel path. It covers the defaults of each set's tone, post and
 * lens blocks and the constants prepared from them, the blocks of a new keyframe, and the keyframe
 * list. It also covers copying sets and keyframes within one tonemap or from another. change_set_1
 * and expect_set_1_changes pair up, so both copy tests check the same edits.
 */
#include "render/frame/tonemap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "render/material/map.h"

namespace {

TEST(tonemap, blocks_of_both_sets_start_at_their_defaults) {
    tonemap_c tonemap;
    // A new tonemap has no keyframes and both switches off.
    EXPECT_EQ(tonemap.keyframes.count, 0);
    EXPECT_FALSE(tonemap.histogram);
    EXPECT_FALSE(tonemap.infotag);
    for (int32_t s = 0; s < tonemap_set_count; ++s) {
        const std::string digit = std::to_string(s);
        EXPECT_EQ(tonemap.tone[s].name, "tone" + digit);
        EXPECT_STREQ(tonemap.tone[s].description, "Tonemapping control");
        EXPECT_EQ(tonemap.post[s].name, "post" + digit);
        EXPECT_STREQ(tonemap.post[s].description, "Film post-processing control");
        EXPECT_EQ(tonemap.lens[s].name, "lens" + digit);
        EXPECT_STREQ(tonemap.lens[s].description, "Lens aberration control");
        EXPECT_EQ(tonemap.tone[s].value_count(), 6);
        EXPECT_EQ(tonemap.post[s].value_count(), 6);
        EXPECT_EQ(tonemap.lens[s].value_count(), 9);
        // Post: five rows, Kelvin and Density sharing "Temperature".
        EXPECT_EQ(tonemap.post[s].row_count(), 5);
        EXPECT_EQ(tonemap.lens[s].row_count(), 4);

        // The default operator is burn, so a pixel test that wants another operator has to set it.
        EXPECT_EQ(tonemap.tone[s].get_int(TONE_OPERATOR), TONEMAP_BURN);
        EXPECT_STREQ(tonemap.tone[s].value(TONE_OPERATOR)->list_texts[2], "LUMIVEXON tonemapping operator");
        EXPECT_EQ(tonemap.tone[s].get_int(TONE_GAMMA), 220);
        EXPECT_EQ(tonemap.post[s].get_int(POST_KELVIN), 6500);
        EXPECT_EQ(tonemap.post[s].get_int(POST_DENSITY), 25);
        EXPECT_EQ(tonemap.lens[s].get_int(TONEMAP_LENS_USE_VIGNETTING), 1);
        EXPECT_EQ(tonemap.lens[s].get_int(TONEMAP_LENS_VIGNETTING), 54);
        // The aperture slot holds a map of scalar kind that starts inactive.
        const auto* aperture = static_cast<const lvx_map_c*>(tonemap.lens[s].custom_data(TONEMAP_LENS_APERTURE));
        ASSERT_NE(aperture, nullptr);
        EXPECT_EQ(aperture->kind, MAP_KIND_SCALAR);
        EXPECT_FALSE(aperture->active());

        // Constants are prepared at construction: ISO 100 gives exposure 1, burn 75 gives 0.75,
        // gamma 220 gives 2.2, and the 54-degree strength gives k = (2 tan 27°)² ≈ 1.04.
        const tonemap_constants_t& k = tonemap.prepared[s];
        EXPECT_FLOAT_EQ(k.exposure, 1.0f);
        EXPECT_FLOAT_EQ(k.burn, 0.75f);
        EXPECT_FLOAT_EQ(k.gamma, 2.2f);
        EXPECT_EQ(k.vignetting, 54);
        EXPECT_NEAR(k.vignetting_k, std::pow(2.0 * std::tan(27.0 * std::numbers::pi / 180.0), 2.0), 1e-5);
    }
}

TEST(tonemap, keyframe_blocks_and_thumbnail) {
    tonemap_keyframe_c keyframe(12);
    EXPECT_EQ(keyframe.frame, 12);
    for (int32_t s = 0; s < tonemap_set_count; ++s) {
        EXPECT_STREQ(keyframe.master[s].name, "master");
        EXPECT_STREQ(keyframe.master[s].description, "Master control");
        EXPECT_FLOAT_EQ(keyframe.master[s].get_float(MASTER_POWER_GAIN), 100.0f);
        for (int32_t l = 0; l < tonemap_layer_count; ++l) {
            const pblock_c& layer = keyframe.layer(s, l);
            const std::string label = "Layer #" + std::to_string(l);
            // Layer names put the layer index before the set index: layer 3 of set 1 is layer31.
            EXPECT_EQ(layer.name, "layer" + std::to_string(l) + std::to_string(s));
            EXPECT_EQ(layer.description, label);
            EXPECT_EQ(layer.text(LAYER_LABEL), label);
            EXPECT_EQ(layer.get_int(LAYER_ACTIVE), 1);
            EXPECT_EQ(layer.get_int(LAYER_DENSITY), 100);
            EXPECT_EQ(layer.get_int(LAYER_LENGTH), 50);
            // No layer starts with an active transition.
            EXPECT_FALSE(keyframe.transition_active(s, l));
        }
    }
    // A keyframe keeps all its layers in one flat array, and this pins set 1's layer 3 at index
    // 13.
    EXPECT_EQ(&keyframe.layer(1, 3), &keyframe.layers[13]);

    // Seen through its timeline base, the keyframe returns its own thumbnail: 64 × 64 RGB8, one
    // mip, all zero, so black.
    win32_keyframe_c& timeline_key = keyframe;
    const img_c* thumbnail = timeline_key.get_thumbnail();
    ASSERT_EQ(thumbnail, &keyframe.thumbnail);
    EXPECT_EQ(thumbnail->w(), 64);
    EXPECT_EQ(thumbnail->h(), 64);
    EXPECT_EQ(thumbnail->format, OZMSDK_IMG_FORMAT_RGB8);
    EXPECT_EQ(thumbnail->mip_count, 1);
    const std::vector<uint8_t> black(64 * 64 * 3, 0);
    EXPECT_EQ(std::memcmp(thumbnail->buf(), black.data(), black.size()), 0);
}

TEST(tonemap, one_keyframe_per_frame_in_creation_order) {
    tonemap_c tonemap;
    // Keys join the list in creation order, not frame order, so frame 5 comes before frame 0.
    tonemap_keyframe_c* at_5 = tonemap.find_or_create_keyframe(5);
    tonemap_keyframe_c* at_0 = tonemap.find_or_create_keyframe(0);
    // Asking again for frame 5 returns the existing key, so the count stays 2.
    EXPECT_EQ(tonemap.find_or_create_keyframe(5), at_5);
    EXPECT_EQ(tonemap.keyframes.count, 2);
    EXPECT_EQ(tonemap_c::keyframe_at(tonemap.keyframes.first), at_5);
    EXPECT_EQ(tonemap_c::keyframe_at(tonemap.keyframes.last), at_0);
    // Frame -3 makes a third key, so this call does not clamp it onto frame 0 the way read_group
    // clamps frames from files.
    tonemap.find_or_create_keyframe(-3);
    EXPECT_EQ(tonemap.keyframes.count, 3);

    // Clearing empties both the count and the list head, and creating afterwards starts a new
    // list.
    tonemap.clear_keyframes();
    EXPECT_EQ(tonemap.keyframes.count, 0);
    EXPECT_EQ(tonemap.keyframes.first, nullptr);
    EXPECT_NE(tonemap.find_or_create_keyframe(5), nullptr);
    EXPECT_EQ(tonemap.keyframes.count, 1);
}

// Changes in set 1's blocks and blending state, and the checks that set
// `to` of `copy` holds them, its obstacle map a clone of the source's.
void change_set_1(tonemap_c& tonemap) {
    tonemap.tone[1].set_int(TONE_BURN, 30);
    tonemap.post[1].set_int(POST_KELVIN, 4100);
    tonemap.lens[1].set_int(TONEMAP_LENS_USE_VIGNETTING, 0);
    // The obstacle map counts as active once its factor block has MAP_ACTIVE set.
    static_cast<lvx_map_c*>(tonemap.lens[1].custom_data(TONEMAP_LENS_OBSTACLE))->factor_block.set_int(MAP_ACTIVE, 1);
    // current holds the blending state as keyframe-shaped layers and masters, and it is copied
    // along with the blocks.
    tonemap.current.layer(1, 4).set_float(LAYER_POWER, 250.0f);
    tonemap.current.master[1].set_float(MASTER_POWER_GAIN, 80.0f);
}

void expect_set_1_changes(const tonemap_c& copy, int32_t to, const tonemap_c& source) {
    EXPECT_EQ(copy.tone[to].get_int(TONE_BURN), 30);
    EXPECT_EQ(copy.post[to].get_int(POST_KELVIN), 4100);
    EXPECT_EQ(copy.lens[to].get_int(TONEMAP_LENS_USE_VIGNETTING), 0);
    const auto* obstacle = static_cast<const lvx_map_c*>(copy.lens[to].custom_data(TONEMAP_LENS_OBSTACLE));
    EXPECT_TRUE(obstacle->active());
    // The pointers differ because the copy owns a clone of the map, not the source's object.
    EXPECT_NE(obstacle, source.lens[1].custom_data(TONEMAP_LENS_OBSTACLE));
    EXPECT_FLOAT_EQ(copy.current.layer(to, 4).get_float(LAYER_POWER), 250.0f);
    EXPECT_FLOAT_EQ(copy.current.master[to].get_float(MASTER_POWER_GAIN), 80.0f);
}

TEST(tonemap, copy_set_takes_blocks_and_blending_state) {
    tonemap_c tonemap;
    change_set_1(tonemap);
    // The first argument is the source set, so this copies set 1 onto set 0.
    tonemap.copy_set(TONEMAP_SET_BLENDING, TONEMAP_SET_MAIN);
    expect_set_1_changes(tonemap, 0, tonemap);
}

TEST(tonemap, copy_set_from_takes_one_set_and_the_switches_of_another_tonemap) {
    tonemap_c source;
    change_set_1(source);
    source.tone[0].set_int(TONE_BURN, 70);
    source.histogram = true;
    source.infotag = true;

    tonemap_c copy;
    // Set 1 and the histogram and infotag switches come across; the source's set 0 burn of 70 must
    // not.
    copy.copy_set_from(source, TONEMAP_SET_BLENDING);
    expect_set_1_changes(copy, 1, source);
    EXPECT_EQ(copy.tone[0].get_int(TONE_BURN), tonemap_c().tone[0].get_int(TONE_BURN));  // the other set stays
    EXPECT_TRUE(copy.histogram);
    EXPECT_TRUE(copy.infotag);
}

// Keyframes copied in their order with both sets, the copy's own: a later
// change of the source's keys reaches none of them, and those the copy
// held before are gone.
TEST(tonemap, copy_keyframes_from_takes_the_keys_in_order_as_its_own) {
    tonemap_c source;
    // Frame 40 is created first, so it leads the list ahead of frame 10.
    source.find_or_create_keyframe(40)->master[TONEMAP_SET_BLENDING].set_float(MASTER_POWER_GAIN, 100.0f);
    tonemap_keyframe_c* ten = source.find_or_create_keyframe(10);
    ten->master[TONEMAP_SET_BLENDING].set_float(MASTER_POWER_GAIN, 20.0f);
    ten->layer(TONEMAP_SET_MAIN, 3).set_float(LAYER_POWER, 250.0f);

    tonemap_c copy;
    // The copy's own key at frame 7 is dropped, not merged.
    copy.find_or_create_keyframe(7);
    copy.copy_keyframes_from(source);
    // This change comes after the copy, so the copied key must keep 20.
    ten->master[TONEMAP_SET_BLENDING].set_float(MASTER_POWER_GAIN, 55.0f);
    ASSERT_EQ(copy.keyframes.count, 2);
    const tonemap_keyframe_c* first = tonemap_c::keyframe_at(copy.keyframes.first);
    const tonemap_keyframe_c* second = tonemap_c::keyframe_at(copy.keyframes.last);
    EXPECT_EQ(first->frame, 40);
    EXPECT_EQ(second->frame, 10);
    // A distinct object: keys are cloned, not shared.
    EXPECT_NE(second, ten);
    EXPECT_FLOAT_EQ(first->master[TONEMAP_SET_BLENDING].get_float(MASTER_POWER_GAIN), 100.0f);
    EXPECT_FLOAT_EQ(second->master[TONEMAP_SET_BLENDING].get_float(MASTER_POWER_GAIN), 20.0f);
    EXPECT_FLOAT_EQ(second->layer(TONEMAP_SET_MAIN, 3).get_float(LAYER_POWER), 250.0f);
    EXPECT_EQ(copy.find_keyframe(7), nullptr);
    // Halfway between the keys, eased: the middle of 20 and 100.
    copy.evaluate_keyframes(25);
    // Frames 10 and 40 bracket 25 even though the list holds 40 first, so evaluation goes by frame
    // number.
    EXPECT_FLOAT_EQ(copy.current.master[TONEMAP_SET_BLENDING].get_float(MASTER_POWER_GAIN), 60.0f);
}

}  // namespace
