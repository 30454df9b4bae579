/*
 * Builds and copies the parameter blocks behind the tonemapper and manages ownership of its
 * keyframe list. Each settings set gets a tone, a film post-processing and a lens block, each
 * built from a tag list giving every row's id, label, tooltip, data type, control, default, range
 * and step. The constructor builds all three blocks for every set and then prepares that set's
 * constants from them. The keyframe list holds raw keyframe pointers in its node data: keyframes
 * are created, found, copied and deleted here, and block values are copied between sets or from
 * another tonemap.
 */
#include "render/frame/tonemap.h"

#include <cstring>
#include <memory>

#include "render/material/map.h"
#include "render/scene/custom_map.h"

namespace {

// Block names are kept as pointers, so they are literals.
constexpr const char* tone_names[tonemap_set_count] = {"tone0", "tone1"};
constexpr const char* post_names[tonemap_set_count] = {"post0", "post1"};
constexpr const char* lens_names[tonemap_set_count] = {"lens0", "lens1"};

// Six integer rows, with PBLOCK_TAG_BEGIN opening the list, one PBLOCK_TAG_END closing each row
// and a last one closing the list. The operator combo lists three entries in the order of the
// TONEMAP_OPERATOR values 0 to 2 and defaults to TONEMAP_BURN. Gamma is stored times 100, so the
// default 220 becomes a gamma of 2.2 once prepared, and ISO 100 gives an exposure of 1.
void create_tone(pblock_c& block, const char* name, void* owner) {
    block.create(name, "Tonemapping control", owner,
                 {PBLOCK_TAG_BEGIN,
                  TONE_OPERATOR, "Operator", "Tonemapping operator", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3, "Irradiance faux color",
                          "Linear tonemapping operator", "LUMIVEXON tonemapping operator",
                      PBLOCK_TAG_DEFAULT, TONEMAP_BURN, PBLOCK_TAG_END,
                  TONE_ISO_FILM, "ISO film", "ISO film type", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 100, PBLOCK_TAG_RANGE, 1, 1600, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
                  TONE_BURN, "Burn", "Burn value", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 75, PBLOCK_TAG_RANGE, 0, 100, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
                  TONE_GAMMA, "Gamma", "Gamma correction", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 220, PBLOCK_TAG_RANGE, 100, 300, PBLOCK_TAG_STEP, 5, PBLOCK_TAG_END,
                  TONE_BRIGHTNESS, "Brightness", "Overall brightness", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -100, 100, PBLOCK_TAG_STEP, 5, PBLOCK_TAG_END,
                  TONE_CONTRAST, "Contrast", "Overall contrast", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -100, 100, PBLOCK_TAG_STEP, 5, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
}

// Colour levels and saturation run from -100 to 100 around a default of 0. The Kelvin row (2100 to
// 9900 in steps of 200, default 6500) and the Density row follow a Temperature label, and a
// PBLOCK_TAG_ROW_END tag comes after them.
void create_post(pblock_c& block, const char* name, void* owner) {
    block.create(name, "Film post-processing control", owner,
                 {PBLOCK_TAG_BEGIN,
                  POST_RED, "Red", "Red Level", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -100, 100, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
                  POST_GREEN, "Green", "Green Level", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -100, 100, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
                  POST_BLUE, "Blue", "Blue Level", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -100, 100, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
                  POST_SATURATION, "Saturation", "Color saturation", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -100, 100, PBLOCK_TAG_STEP, 5, PBLOCK_TAG_END,
                  PBLOCK_TAG_LABEL, "Temperature",
                  POST_KELVIN, "Kelvin", "Color temperature", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 6500, PBLOCK_TAG_RANGE, 2100, 9900, PBLOCK_TAG_STEP, 200,
                      PBLOCK_TAG_UNITS, "K", PBLOCK_TAG_END,
                  POST_DENSITY, "Density", "Filter density", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 25, PBLOCK_TAG_RANGE, 0, 100, PBLOCK_TAG_STEP, 5,
                      PBLOCK_TAG_UNITS, "%", PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_END});
}

// Four labelled groups: vignetting, bloom and glare each pair an 18-wide check box with a strength
// slider, glare adding an aberration slider. Diffraction holds two custom rows, aperture and
// obstacle, tagged with &custom_map and MAP_KIND_SCALAR. Only vignetting is on by default, its
// strength 54 in the range 1 to 180.
void create_lens(pblock_c& block, const char* name, void* owner) {
    block.create(name, "Lens aberration control", owner,
                 {PBLOCK_TAG_BEGIN,
                  PBLOCK_TAG_LABEL, "Vignetting",
                  TONEMAP_LENS_USE_VIGNETTING, "Use vignetting", "Use vignetting", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_WIDTH, 18,
                      PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_END,
                  TONEMAP_LENS_VIGNETTING, "Vignetting", "Vignetting strength", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 54, PBLOCK_TAG_RANGE, 1, 180, PBLOCK_TAG_STEP, 2, PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_LABEL, "Bloom",
                  TONEMAP_LENS_USE_BLOOM, "Use bloom", "Use bloom", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_WIDTH, 18,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
                  TONEMAP_LENS_BLOOM, "Bloom", "Bloom strength", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 50, PBLOCK_TAG_RANGE, 1, 100, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_LABEL, "Glare",
                  TONEMAP_LENS_USE_GLARE, "Use glare", "Use glare", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_WIDTH, 18,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
                  TONEMAP_LENS_GLARE, "Glare", "Glare strength", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 25, PBLOCK_TAG_RANGE, 1, 100, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
                  TONEMAP_LENS_GLARE_AB, "Glare ab", "Glare aberration", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 25, PBLOCK_TAG_RANGE, 0, 100, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_LABEL, "Diffraction",
                  TONEMAP_LENS_APERTURE, "Aperture", "Diaphragm aperture map", PDATA_CUSTOM,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                      PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_SCALAR, PBLOCK_TAG_END,
                  TONEMAP_LENS_OBSTACLE, "Obstacle", "Diaphragm obstacle map", PDATA_CUSTOM,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                      PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_SCALAR, PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_END});
}

}  // namespace

// A set's blocks must all exist before prepare_set reads them, so it is called last for each set;
// this tonemap is passed as every block's owner.
tonemap_c::tonemap_c() {
    for (int32_t s = 0; s < tonemap_set_count; ++s) {
        create_tone(tone[s], tone_names[s], this);
        create_post(post[s], post_names[s], this);
        create_lens(lens[s], lens_names[s], this);
        prepare_set(TONEMAP_SET(s));
    }
}

// The list holds only pointers to keyframes, so they are deleted here rather than by the list.
tonemap_c::~tonemap_c() { clear_keyframes(); }

// A node's data holds a copy of the keyframe pointer, not the keyframe itself. memcpy reads it out
// without relying on the alignment of node->data.
tonemap_keyframe_c* tonemap_c::keyframe_at(const list_node_t* node) {
    tonemap_keyframe_c* keyframe;
    std::memcpy(&keyframe, node->data, sizeof keyframe);
    return keyframe;
}

// A linear search in list order returns the first keyframe with that frame. A new keyframe stays
// in a unique_ptr until add has been given the local pointer's address (the list's element size is
// one pointer), so it is freed if add throws; release then leaves ownership with the list.
tonemap_keyframe_c* tonemap_c::find_or_create_keyframe(int32_t frame) {
    for (const list_node_t* node = keyframes.first; node; node = node->next)
        if (tonemap_keyframe_c* keyframe = keyframe_at(node); keyframe->frame == frame) return keyframe;
    auto created = std::make_unique<tonemap_keyframe_c>(frame);
    tonemap_keyframe_c* keyframe = created.get();
    keyframes.add(&keyframe);
    created.release();
    return keyframe;
}

void tonemap_c::clear_keyframes() {
    // Every keyframe is deleted before the list is cleared, since clearing drops only the stored
    // pointers.
    for (const list_node_t* node = keyframes.first; node; node = node->next) delete keyframe_at(node);
    keyframes.clear();
}

// Each copy is made with the source keyframe's frame, then takes copy_set for every set, and is
// appended in the source's order, handed to the list as in find_or_create_keyframe.
void tonemap_c::copy_keyframes_from(const tonemap_c& source) {
    clear_keyframes();
    for (const list_node_t* node = source.keyframes.first; node; node = node->next) {
        const tonemap_keyframe_c* from = keyframe_at(node);
        auto copied = std::make_unique<tonemap_keyframe_c>(from->frame);
        for (int32_t s = 0; s < tonemap_set_count; ++s) copied->copy_set(*from, TONEMAP_SET(s));
        tonemap_keyframe_c* keyframe = copied.get();
        keyframes.add(&keyframe);
        copied.release();
    }
}

// Copies values into set to of the tone, post and lens blocks, of every blending layer of current
// and of current's master block; prepared[to] keeps its old constants until prepare_set(to) runs.
void tonemap_c::copy_set(TONEMAP_SET from, TONEMAP_SET to) {
    tone[to].copy_values(tone[from]);
    post[to].copy_values(post[from]);
    lens[to].copy_values(lens[from]);
    for (int32_t l = 0; l < tonemap_layer_count; ++l) current.layer(to, l).copy_values(current.layer(from, l));
    current.master[to].copy_values(current.master[from]);
}

// Unlike copy_set this works across tonemaps, taking set s of source into set s here, the blending
// state through the keyframe's own copy_set. The histogram and infotag switches are not per set
// and are copied whole.
void tonemap_c::copy_set_from(const tonemap_c& source, TONEMAP_SET s) {
    tone[s].copy_values(source.tone[s]);
    post[s].copy_values(source.post[s]);
    lens[s].copy_values(source.lens[s]);
    current.copy_set(source.current, s);
    histogram = source.histogram;
    infotag = source.infotag;
}

// Every set's tone block gets the same ISO, and each control is refreshed right after its write so
// it shows the new value. No set is re-prepared here.
void tonemap_c::set_film_iso(int32_t iso) {
    for (pblock_c& block : tone) {
        block.set_int(TONE_ISO_FILM, iso);
        block.refresh_control(TONE_ISO_FILM);
    }
}
