/*
 * Defines a material as five parameter blocks, an ordered list of owned layers, a preview image
 * and an optional displacement heightfield. Layer edits go through forget so that emitter_layer, a
 * plain pointer into layers, never outlives the layer it names. prepare updates every layer,
 * recomputes flags and emitter_layer and rebuilds the heightfield, so these reflect the layers
 * only after it runs. pick_layer, the opacity calls and the toon colours reach their maps through
 * map_row. for_each_map walks every map row in a fixed order for path gathering and relocation.
 */
#include "render/material/material.h"

#include <algorithm>

#include "foundation/trace.h"
#include "render/engine/kdtree.h"
#include "render/engine/ray_hit.h"
#include "render/material/brdf.h"
#include "render/material/layer_basic.h"
#include "render/material/layer_factory.h"
#include "render/material/map.h"
#include "render/scene/custom_map.h"
#include "render/scene/custom_spectrum.h"

material_c::material_c() {
    // Each row lists its id, name, description and data type, then tag/argument pairs closed by
    // PBLOCK_TAG_END, and one more PBLOCK_TAG_END closes the list. Custom rows pass &custom_map or
    // &custom_spectrum with a kind, and map_row later recognises map rows by that same
    // &custom_map. The opacity row holds a scalar map.
    blocks[MATERIAL_BLOCK_PARAMS].create(
        "params", "Material properties", this,
        {PBLOCK_TAG_BEGIN,
         PARAMS_NAME, "Name", "Material unique name", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_TEXT, -1,
             PBLOCK_TAG_DEFAULT, "Material", PBLOCK_TAG_END,
         PARAMS_ALIAS, "Alias", "Material friendly name", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, "Material", PBLOCK_TAG_END,
         PARAMS_TWOSIDED, "Twosided", "Ignore backface culling", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_END,
         PARAMS_OPACITY, "Opacity", "Opacity map", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_SCALAR, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // The refine value is what prepare passes to build_heightfield: 32 to 4096 in steps of 32,
    // with 256 by default.
    blocks[MATERIAL_BLOCK_DISPLACEMENT].create(
        "displacement", "Displacement properties", this,
        {PBLOCK_TAG_BEGIN,
         PBLOCK_TAG_LABEL, "Displace",
         DISPLACEMENT_MAP, "Displace", "Displacement map", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_SCALAR, PBLOCK_TAG_WIDTH, 120, PBLOCK_TAG_END,
         DISPLACEMENT_REFINE, "Refine", "Displacement refinement", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 256, PBLOCK_TAG_RANGE, 32, 4096, PBLOCK_TAG_STEP, 32, PBLOCK_TAG_UNITS, "px",
             PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         DISPLACEMENT_MIDPOINT, "Midpoint", "Displacement midpoint", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, 0, 100, PBLOCK_TAG_STEP, 5, PBLOCK_TAG_UNITS, "%",
             PBLOCK_TAG_END,
         DISPLACEMENT_HEIGHT, "Height", "Displacement height", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 20.0, PBLOCK_TAG_RANGE, 0.01, 2500.0, PBLOCK_TAG_STEP, 1.0,
             PBLOCK_TAG_UNITS, "units", PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "Waterlevel",
         DISPLACEMENT_USE_WATER_LEVEL, "Use water level", "Use water level", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_END,
         DISPLACEMENT_WATER_LEVEL, "Water level", "Water level height", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 1.0, PBLOCK_TAG_RANGE, 0.01, 1000.0, PBLOCK_TAG_STEP, 1.0,
             PBLOCK_TAG_UNITS, "units", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         DISPLACEMENT_DETAILS, "Details", "Enhancement mode", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3,
                 "Raw micro-tri normals", "Smooth micro-tri normals", "Enhanced micro-tri normals",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         DISPLACEMENT_SCALE, "Scale", "Displacement scale", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3,
                 "1 unit = 1 millimeter", "1 unit = 1 centimeter", "1 unit = 1 meter",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // Each toon colour has a map row beside it. toon_color uses the map when it is active and the
    // colour otherwise.
    blocks[MATERIAL_BLOCK_TOON].create(
        "toon", "Toon properties", this,
        {PBLOCK_TAG_BEGIN,
         TOON_MODE, "Mode", "Toon mode", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3, "Diffuse material", "Plastic material", "Metallic material",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "Diffuse",
         TOON_COLOR0, "Color0", "Diffuse color", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_LIGHT_PLAIN, PBLOCK_TAG_WIDTH, 70, PBLOCK_TAG_END,
         TOON_MAP0, "Map0", "Diffuse map", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_COLOR, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Specular",
         TOON_COLOR1, "Color1", "Specular color", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_LIGHT_PLAIN, PBLOCK_TAG_WIDTH, 70, PBLOCK_TAG_END,
         TOON_MAP1, "Map1", "Specular map", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_COLOR, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         TOON_SHININESS, "Shininess", "Phong exponent", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 50.0, PBLOCK_TAG_RANGE, 0.0, 100.0, PBLOCK_TAG_STEP, 1.0, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    blocks[MATERIAL_BLOCK_OZM].create(
        "ozm", "OZM properties", this,
        {PBLOCK_TAG_BEGIN,
         OZM_RADMAP, "Radmap", "Radmap usage", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 2, "Ignore the radmap", "Multiply by the radmap",
             PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_END,
         OZM_ACCURACY, "Accuracy", "Material accuracy", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 25, PBLOCK_TAG_RANGE, 0, 100, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "%",
             PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    blocks[MATERIAL_BLOCK_PREVIEW].create(
        "preview", "Material preview", this,
        {PBLOCK_TAG_BEGIN,
         PREVIEW_ROOM, "Room", "Testroom", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 9,
                 "General material testroom", "Plane material testroom", "Cloth material testroom",
                 "SSS material testroom", "Emitter material testroom", "Toon material testroom",
                 "Materials Repository Scene", "-- Custom testroom #1", "-- Custom testroom #2",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "Quality",
         PREVIEW_SS, "SS", "Use supersampling", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         PREVIEW_PASSES, "Passes", "Allowed render passes", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 5, PBLOCK_TAG_RANGE, 2, 500, PBLOCK_TAG_STEP, 5, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PREVIEW_THREADS, "Threads", "Concurrent render threads", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 2, PBLOCK_TAG_RANGE, 1, 64, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // The preview starts as the same checkerboard that reset restores.
    refill_preview();
}

// emitter_layer points into layers, so it is cleared before the layers are destroyed; the editor
// is released before both.
material_c::~material_c() {
    editor.reset();
    emitter_layer = nullptr;
    layers.clear();
}

void material_c::refill_preview() {
    // Squares a quarter of the preview side wide give a 4 x 4 checker of dark and light grey.
    static constexpr rgb8_t light{128, 128, 128}, dark{32, 32, 32};
    preview.create(material_preview_size, material_preview_size, OZMSDK_IMG_FORMAT_RGB8);
    preview.fill_checker(&dark, &light, material_preview_size / 4);
}

// emitter_layer is the only pointer into layers kept here, so it is the only one to clear. Callers
// run this while the layer still exists.
void material_c::forget(const layer_c* layer) {
    if (emitter_layer == layer) emitter_layer = nullptr;
}

// The alias counts from 1 while the returned index counts from 0: with two layers present, the new
// one is named Layer #3 and 2 is returned. The alias is set and its control refreshed before the
// layer joins the list.
int32_t material_c::add_layer(int32_t type) {
    const int32_t n = layer_count();
    std::unique_ptr<layer_c> layer = create_layer(type);
    pblock_c& blending = layer->blocks[LAYER_BLOCK_BLENDING];
    blending.set_text(BLENDING_ALIAS, str_c("Layer #%d", n + 1).c_str());
    blending.refresh_control(BLENDING_ALIAS);
    layers.push_back(std::move(layer));
    return n;
}

// Returns 0 for an index with no layer and 1 otherwise. The replacement keeps nothing of the old
// layer, not even its alias, and takes the same place in the list.
int32_t material_c::change_layer_type(int32_t index, int32_t type) {
    if (!layer(index)) return 0;
    forget(layer(index));
    // forget has already run, so emitter_layer cannot be left on the destroyed layer; prepare sets
    // it again.
    layers[size_t(index)].reset();
    layers[size_t(index)] = create_layer(type);
    return 1;
}

// The clone gets the source's values but is appended at the end of the list rather than next to
// the source. An index with no layer does nothing.
void material_c::clone_layer(int32_t index) {
    const layer_c* source = layer(index);
    if (!source) return;
    std::unique_ptr<layer_c> copy = create_layer(source->type_id());
    copy->copy_values(*source);
    layers.push_back(std::move(copy));
}

void material_c::delete_layer(int32_t index) {
    if (!layer(index)) return;
    forget(layer(index));
    // Layers after index move down by one, so any index held for them shifts.
    layers.erase(layers.begin() + index);
}

int32_t material_c::add_layer_by_name(const char* name) { return add_layer(layer_type_from_name(name)); }

// Block values stay as they are; only the layers, heightfield, emitter pointer and preview go back
// to their starting state.
void material_c::reset() {
    heightfield.reset();
    refill_preview();
    emitter_layer = nullptr;
    layers.clear();
}

// Copying onto itself returns at once. Each of the other's layers is rebuilt from its type id and
// filled with copy_values, keeping their order.
void material_c::copy_from(const material_c& other) {
    if (&other == this) return;
    copy_values(other);
    for (const std::unique_ptr<layer_c>& source : other.layers) {
        std::unique_ptr<layer_c> copy = create_layer(source->type_id());
        copy->copy_values(*source);
        layers.push_back(std::move(copy));
    }
    preview.copy(other.preview);
}

// flags and emitter_layer both start over, so a removed emitter or a switched-off option leaves
// nothing behind. With several emitter layers, the last one in the list becomes emitter_layer.
void material_c::prepare() {
    flags = 0;
    emitter_layer = nullptr;
    for (const std::unique_ptr<layer_c>& layer : layers) {
        layer->update();
        switch (layer->type_id()) {
        case LAYER_EMITTER:
            flags |= MATERIAL_EMITTER;
            emitter_layer = layer.get();
            break;
        case LAYER_BASIC: {
            const pblock_c& roughness = layer->blocks[BASIC_BLOCK_ROUGHNESS];
            const lvx_map_c* roughmap = static_cast<const lvx_map_c*>(roughness.custom_data(ROUGHNESS_MAP));
            // A roughness of 100 counts as fully diffuse. Anything below 99.999, or an active
            // roughness map, marks the material as not diffuse.
            if (roughness.get_float(ROUGHNESS_ROUGHNESS) < 99.999f || (roughmap && roughmap->active()))
                flags |= MATERIAL_NOT_DIFFUSE;
            // Ghost transmittance, subsurface scattering and coating each add their own flag on
            // top of MATERIAL_NOT_DIFFUSE.
            if (layer->blocks[BASIC_BLOCK_TRANSMITTANCE].get_int(TRANSMITTANCE_MODE) == TRANSMITTANCE_GHOST)
                flags |= MATERIAL_NOT_DIFFUSE | MATERIAL_GHOST;
            if (layer->blocks[BASIC_BLOCK_SSS].get_int(SSS_MODE) > 0) flags |= MATERIAL_NOT_DIFFUSE | MATERIAL_SCATTERING;
            if (layer->blocks[BASIC_BLOCK_COATING].get_int(COATING_MODE) > 0)
                flags |= MATERIAL_NOT_DIFFUSE | MATERIAL_COATING;
            break;
        }
        default: break;
        }
    }
    // The old heightfield goes even when no new one is built, so switching the displacement map
    // off removes it. The build's trace goes to a local trace_null_c.
    heightfield.reset();
    const lvx_map_c* displace = map_row(MATERIAL_BLOCK_DISPLACEMENT, DISPLACEMENT_MAP);
    if (displace && displace->active()) {
        trace_null_c quiet;
        heightfield = std::make_unique<lvx_kdtree_c>();
        const int32_t refine = blocks[MATERIAL_BLOCK_DISPLACEMENT].get_int(DISPLACEMENT_REFINE);
        heightfield->build_heightfield(&quiet, displace, refine);
    }
}

// Picks a layer with probability proportional to its weight, using u from 0 to 1 as the draw. Only
// the first material_pick_layers layers take part, which also keeps i inside w. Group layers get
// weight 0 and are never picked, and negative weights count as 0. weight_sum receives the total
// divided by 100, and with no pickable layer the result is null.
layer_c* material_c::pick_layer(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit, double u,
                                double& weight_sum) const {
    const int32_t n = std::min(layer_count(), material_pick_layers);
    double w[material_pick_layers];
    double total = 0;
    int32_t last = -1;  // the last layer that can be picked at all
    for (int32_t i = 0; i < n; ++i) {
        w[i] = 0;
        const layer_c* layer = layers[size_t(i)].get();
        if (layer->type_id() == LAYER_GROUP) continue;
        // A weight map may go below 0, which no probability does.
        w[i] = std::max(0.0, layer->get_weight(thread, tree, hit));
        total += w[i];
        last = i;
    }
    weight_sum = total / 100;
    if (last < 0) return nullptr;
    // Example: weights 30, a group and 70 give a total of 100. u = 0.2 gives t = 20 and picks the
    // first layer, since 30 > 20. u = 0.5 gives t = 50, which the sum 30 never exceeds, so the
    // last pickable layer, the third, is returned.
    const double t = u * total;
    double s = 0;
    // The loop stops before last, so the last pickable layer also catches u = 1 and the case where
    // every weight is 0 and t is 0.
    for (int32_t i = 0; i < last; ++i) {
        s += w[i];
        if (s > t) return layers[size_t(i)].get();
    }
    return layers[size_t(last)].get();
}

// Returns null when the row does not exist or does not hold a map, so callers need only the null
// check.
lvx_map_c* material_c::map_row(int32_t block, int32_t value) const {
    const pvalue_c* v = blocks[block].value(value);
    return v && v->custom == &custom_map ? static_cast<lvx_map_c*>(v->custom_data) : nullptr;
}

// Returns 0 and leaves out untouched when there is no active opacity map. Otherwise out receives
// the scalar sample and 1 is returned.
int32_t material_c::get_opacity(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit, const double uv[2],
                                double& out) const {
    const lvx_map_c* opacity = map_row(MATERIAL_BLOCK_PARAMS, PARAMS_OPACITY);
    if (!opacity || !opacity->active()) return 0;
    out = opacity->sample_scalar(&thread, &tree, &hit, uv);
    return 1;
}

int32_t material_c::opacity_test(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit,
                                 const double uv[2]) const {
    const lvx_map_c* opacity = map_row(MATERIAL_BLOCK_PARAMS, PARAMS_OPACITY);
    // Without an active opacity map, every hit counts as opaque.
    if (!opacity || !opacity->active()) return 1;
    return opacity->threshold_test(&thread, &tree, &hit, uv) ? 1 : 0;
}

// The submap is sampled in colour mode on a copy of uv, since sample receives a writable array.
// When the map is inactive and the colour row holds no spectrum, out is left as the caller passed
// it.
void material_c::toon_color(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit, const double uv[2], int32_t color_value,
                            int32_t map_value, float out[3]) const {
    if (const lvx_map_c* map = map_row(MATERIAL_BLOCK_TOON, map_value); map && map->active()) {
        double at[2] = {uv[0], uv[1]};
        color3_t c{};
        map->submap->sample(&thread, &tree, &hit, at, c, false);
        std::copy(c.v, c.v + 3, out);
        return;
    }
    const pvalue_c* v = blocks[MATERIAL_BLOCK_TOON].value(color_value);
    if (v && v->custom == &custom_spectrum) {
        const color3_t c = static_cast<const spectrum_value_t*>(v->custom_data)->plain_rgb();
        std::copy(c.v, c.v + 3, out);
    }
}

void material_c::get_toon_diffuse(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit,
                                  const double uv[2], float out[3]) const {
    toon_color(thread, tree, hit, uv, TOON_COLOR0, TOON_MAP0, out);
}

void material_c::get_toon_specular(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit,
                                   const double uv[2], float out[3]) const {
    toon_color(thread, tree, hit, uv, TOON_COLOR1, TOON_MAP1, out);
}

// Visits the material's own map rows first: opacity, displacement and the two toon maps. Then, for
// each layer, it visits the blending weight map followed by the layer's own maps, skipping rows
// without a map. gather_map_paths and relocate_map_paths both walk this same order, which lets
// position step through paths in the order they were gathered.
void material_c::for_each_map(const std::function<void(lvx_map_c&)>& visit) const {
    const auto visit_row = [&](lvx_map_c* map) {
        if (map) visit(*map);
    };
    visit_row(map_row(MATERIAL_BLOCK_PARAMS, PARAMS_OPACITY));
    visit_row(map_row(MATERIAL_BLOCK_DISPLACEMENT, DISPLACEMENT_MAP));
    visit_row(map_row(MATERIAL_BLOCK_TOON, TOON_MAP0));
    visit_row(map_row(MATERIAL_BLOCK_TOON, TOON_MAP1));
    for (const std::unique_ptr<layer_c>& layer : layers) {
        const pvalue_c* weight = layer->blocks[LAYER_BLOCK_BLENDING].value(BLENDING_MAP);
        if (weight && weight->custom == &custom_map) visit_row(static_cast<lvx_map_c*>(weight->custom_data));
        for (int32_t i = 0; i < layer->map_count(); ++i) visit_row(layer->get_map(i));
    }
}

void material_c::gather_map_paths(std::vector<str_c>& paths) const {
    for_each_map([&](lvx_map_c& map) { map.gather_paths(paths); });
}

// restore goes to every map unchanged. position is shared across all maps and advances as each map
// consumes its paths.
void material_c::relocate_map_paths(const std::vector<str_c>& paths, int32_t& position, bool restore) {
    for_each_map([&](lvx_map_c& map) { map.relocate_paths(paths, position, restore); });
}
