/*
 * Base of every layer kind: the layer type names, the blending block each kind starts with, and
 * the row cache read at hits. update destroys the BRDF, rereads the rows through the virtual
 * read_rows, and then builds a new BRDF with create_brdf. A mapped_row_t holds an active map and a
 * stored colour or scalar, and color_at and scalar_at prefer the map. eval_color mixes a kind's 0
 * and 90 degree colours by angle, or by its custom Fresnel curve.
 */
#include "render/material/layer.h"

#include <cctype>
#include <cmath>

#include "render/engine/ray_hit.h"
#include "render/material/brdf.h"
#include "render/material/map.h"
#include "render/material/optics.h"
#include "render/scene/custom_map.h"
#include "render/scene/custom_spectrum.h"

namespace {

// Equal ignoring case only if both strings end together, so "emit" does not match "emitter". The
// cast keeps tolower away from negative char values.
bool same_word(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

}  // namespace

const char* layer_type_name(int32_t type) {
    switch (type) {
    case LAYER_BASIC: return "basic";
    case LAYER_EMITTER: return "emitter";
    default: return "group";
    }
}

LAYER_TYPE layer_type_from_name(const char* name) {
    if (name && same_word(name, "emitter")) return LAYER_EMITTER;
    if (name && same_word(name, "group")) return LAYER_GROUP;
    return LAYER_BASIC;
}

layer_c::layer_c() {
    // Converted before going into the tag list, so the list holds the address of the pnotifier_c
    // base, which under multiple inheritance may differ from this.
    pnotifier_c* self = this;
    // Only the Weight and Map rows name a listener, so only their edits reach notify. Alias and
    // Parent change silently, and Parent starts at -1.
    blocks[LAYER_BLOCK_BLENDING].create(
        "blending", "Layer weight", this,
        {PBLOCK_TAG_BEGIN,
         PBLOCK_TAG_LABEL, "Weight",
         BLENDING_WEIGHT, "Weight", "Blending weight", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1, PBLOCK_TAG_WIDTH, 64,
             PBLOCK_TAG_DEFAULT, 100, PBLOCK_TAG_RANGE, 1, 100, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "%",
             PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
         BLENDING_MAP, "Map", "Blending weight map", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_SCALAR, PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         BLENDING_ALIAS, "Alias", "Layer alias", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, "Layer", PBLOCK_TAG_END,
         BLENDING_PARENT, "Parent", "Parent layer", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_TEXT, -1,
             PBLOCK_TAG_DEFAULT, -1, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // The kinds read theirs again once their blocks exist.
    layer_c::read_rows();
}

// Out of line: brdf_c is complete only here.
layer_c::~layer_c() = default;

void layer_c::notify(pblock_c* block, int32_t id) {
    // listener is not owned, and with none set the event is dropped.
    if (listener) listener->notify(block, id);
}

void layer_c::update() {
    // The old BRDF goes first, so none exists while the rows change. If create_brdf throws, brdf
    // is left empty.
    brdf.reset();
    read_rows();
    brdf = create_brdf();
}

void layer_c::read_rows() {
    weight_row = read_mapped(LAYER_BLOCK_BLENDING, BLENDING_MAP);
    // The value is set after read_mapped, which returns a row whose value is 0. It holds the
    // integer percent, kept by the row's range to 1..100.
    weight_row.value = blocks[LAYER_BLOCK_BLENDING].get_int(BLENDING_WEIGHT);
}

void layer_c::fresnel(double& out, bool exiting, double ratio, double cosine, bool& total_reflection) const {
    fresnel_dielectric(out, exiting, ratio, cosine, total_reflection);
}

void layer_c::eval_color(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit, spectrum_t& out,
                         float roughness, double cosine, bool coating) const {
    spectrum_t c90{};  // kinds without a colour at 90 degrees blend toward black
    if (coating) {
        get_coating_color(thread, tree, hit, out);
        get_coating_color90(thread, tree, hit, c90);
    } else {
        get_color(thread, tree, hit, out);
        get_color90(thread, tree, hit, c90);
    }
    double w;
    float cutoff, bending;
    // With a custom curve, fresnel_curve alone decides w, and roughness plays no part.
    if (get_fresnel_curve(cutoff, bending)) {
        fresnel_curve(w, cutoff, bending, cosine);
    } else {
        // Single precision throughout, so that cosine 0 lands exactly on the
        // colour at 90 degrees.
        const float a = cosine > 1 ? 0.0f : cosine < -1 ? 3.1415927410125732f : std::acos(float(cosine));
        // w grows with the angle from the normal and shrinks with roughness. Cosine 1 (or above)
        // gives a = 0 and w = 0, so out keeps the 0-degree colour, and roughness 100 makes w 0 at
        // every angle.
        w = double(a) / 1.5707963705062866 * double(1.0f - roughness / 100.0f);
    }
    // Linear mix per band, e.g. w 0.25 takes three quarters of out and one quarter of c90.
    for (int32_t b = 0; b < spectrum_bands; ++b) out[b] = out[b] * (1 - w) + c90[b] * w;
}

double layer_c::get_weight(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit) const {
    // Emitters skip the weight row and its map entirely.
    if (type_id() == LAYER_EMITTER) return 100;
    double w = weight_row.value;
    float scale;
    // The map scales the percent, e.g. Weight 80 with a map value of 0.5 gives 40.
    if (scalar_at(weight_row, thread, tree, hit, scale)) w *= scale;
    return w;
}

lvx_map_c* layer_c::map_row(int32_t block, int32_t value) const {
    // An out-of-range block yields null rather than indexing past blocks.
    if (block < 0 || block >= max_blocks) return nullptr;
    const pvalue_c* v = blocks[block].value(value);
    // The cast happens only when the value's custom type is the map type. Any other custom data
    // gives null.
    return v && v->custom == &custom_map ? static_cast<lvx_map_c*>(v->custom_data) : nullptr;
}

const spectrum_value_t* layer_c::color_row(int32_t block, int32_t value) const {
    if (block < 0 || block >= max_blocks) return nullptr;
    const pvalue_c* v = blocks[block].value(value);
    return v && v->custom == &custom_spectrum ? static_cast<const spectrum_value_t*>(v->custom_data) : nullptr;
}

layer_c::mapped_row_t layer_c::read_mapped(int32_t block, int32_t map_value) const {
    mapped_row_t row;
    // An inactive map is dropped, so the accessors at a hit fall back to the stored colour or
    // value.
    if (const lvx_map_c* map = map_row(block, map_value); map && map->active()) row.map = map;
    return row;
}

layer_c::mapped_row_t layer_c::read_color(int32_t block, int32_t color_value, int32_t map_value) const {
    mapped_row_t row = read_mapped(block, map_value);
    // The bands are copied now, so the render never looks at the block. has_color stays false when
    // the row holds no spectrum value.
    if (const spectrum_value_t* color = color_row(block, color_value)) {
        row.has_color = true;
        row.color = color->spectrum;
    }
    return row;
}

void layer_c::color_at(const mapped_row_t& row, lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit,
                       spectrum_t& out) {
    // An active map overrides the stored colour. Without either, out keeps what the caller put
    // there.
    if (row.map) {
        row.map->sample_spectrum(&thread, &tree, &hit, hit.uv, out);
    } else if (row.has_color) {
        out = row.color;
    }
}

bool layer_c::scalar_at(const mapped_row_t& row, lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit,
                        float& out) {
    // Returning false leaves out untouched, so callers must keep their own fallback.
    if (!row.map) return false;
    out = row.map->sample_scalar(&thread, &tree, &hit, hit.uv);
    return true;
}
