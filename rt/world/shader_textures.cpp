// The textures and per-layer numbers a shader's drawing asks for, made from
// its material on first need.
#include "render/material/bitmap_image.h"
#include "render/material/layer_basic.h"
#include "render/material/layer_emitter.h"
#include "render/material/map.h"
#include "render/material/submap_bitmap.h"
#include "render/scene/custom_map.h"
#include "render/scene/custom_spectrum.h"
#include "rt/world/shader_bake.h"
#include "rt/engine/shader_set.h"
#include "rt/hal/hal.h"
#include "rt/world/shader.h"

namespace {

// The map of a map row when it is active; null otherwise.
const lvx_map_c* active_map(const pblock_c& block, int32_t value) {
    // Null for a missing row, a row whose custom type is not a map, a row with no data, or a map
    // that is not active.
    const pvalue_c* v = block.value(value);
    if (!v || v->custom != &custom_map) return nullptr;
    const auto* map = static_cast<const lvx_map_c*>(v->custom_data);
    return map && map->active() ? map : nullptr;
}

// A 16 x 16 texture of a colour row's colour; -1 when it has none.
int32_t colour_texture(hal_c& hal, const pblock_c& block, int32_t value) {
    // Returns -1 when the row is missing, is not a spectrum, or cannot be baked. Otherwise it
    // converts the spectrum to RGB and returns whatever add_texture gives, which may also be
    // negative.
    const pvalue_c* v = block.value(value);
    if (!v || v->custom != &custom_spectrum) return -1;
    color3_t rgb;
    spectrum_to_rgb(static_cast<const spectrum_value_t*>(v->custom_data)->spectrum, rgb);
    img_c image;
    return bake_colour_image(rgb, image) ? hal.add_texture(&image, false, 0) : -1;
}

// The map's texture when the map row is active, else the colour's.
int32_t map_or_colour_texture(hal_c& hal, const pblock_c& block, int32_t colour_value, int32_t map_value) {
    // An active map takes priority over the flat colour, and it is baked for colour use.
    if (const lvx_map_c* map = active_map(block, map_value))
        return ozm_shader_c::texture_from_map(hal, *map, shader_map_colour);
    return colour_texture(hal, block, colour_value);
}

}  // namespace

// Dereferences map.submap, so the map must have one. Submaps other than bitmaps are baked
// procedurally. A bitmap bakes its own image for the given use, with a flag set when its kind
// block's mode is the normal-map mode. A failed bake gives -1, and a texture is requested only
// after a successful one.
int32_t ozm_shader_c::texture_from_map(hal_c& hal, const lvx_map_c& map, int32_t use) {
    const lvx_submap_c& submap = *map.submap;
    img_c image;
    bool baked;
    if (submap.type_id() != SUBMAP_BITMAP) {
        baked = bake_procedural_image(submap, image);
    } else {
        const auto& bitmap = static_cast<const lvx_submap_bitmap_c&>(submap);
        const bool local_normal_map =
            bitmap.blocks[SUBMAP_BLOCK_KIND].get_int(BITMAP_MODE_VALUE) == BITMAP_MODE_NORMAL_MAP;
        baked = bake_bitmap_image(bitmap.image(), use, local_normal_map, image);
    }
    return baked ? hal.add_texture(&image, true, 0) : -1;
}

// Both flags are cleared first, so a call with no material or no active maps reports 0 and 0. Each
// texture is built only while its handle is negative: once built it is kept even if the material
// changes, and a -1 from a failed build is tried again on the next call. Every path returns true.
bool ozm_shader_c::prepare_shared(hal_c& hal, int32_t& opacity, int32_t& displacement) {
    opacity = displacement = 0;
    if (!material) return true;
    if (const lvx_map_c* map = active_map(material->blocks[MATERIAL_BLOCK_PARAMS], PARAMS_OPACITY)) {
        opacity = 1;
        if (opacity_texture < 0) opacity_texture = texture_from_map(hal, *map, shader_map_opacity);
    }
    if (const lvx_map_c* map = active_map(material->blocks[MATERIAL_BLOCK_DISPLACEMENT], DISPLACEMENT_MAP)) {
        displacement = 1;
        if (displacement_texture < 0) displacement_texture = texture_from_map(hal, *map, shader_map_displacement);
    }
    return true;
}

bool ozm_shader_c::layer_params(hal_c& hal, int32_t index, shader_layer_params_t& out) {
    // Clearing first means a false return still leaves the default numbers in out.
    out = shader_layer_params_t{};
    // Four handles a slot: later layers are never drawn.
    const layer_c* layer = material && index < shader_drawn_layers ? material->layer(index) : nullptr;
    if (!layer) return false;
    // nd and weight are filled before the group check, so a group layer returns them too.
    out.nd = float(layer->get_ior());
    // Weight is stored as a percentage: 40 becomes 0.4.
    out.weight = float(layer->blocks[LAYER_BLOCK_BLENDING].get_int(BLENDING_WEIGHT)) / 100;
    if (layer->type_id() == LAYER_GROUP) return false;
    // An emitter is diffuse and needs only ref0, built from its colour or its map. Its ref1, rough
    // and bump handles are never touched.
    if (layer->type_id() == LAYER_EMITTER) {
        out.kind = brdf_diffuse;
        if (ref0_textures[index] < 0)
            ref0_textures[index] =
                map_or_colour_texture(hal, layer->blocks[EMITTER_BLOCK_COLOR], EMITTER_COLOR, EMITTER_MAP);
        return true;
    }

    const pblock_c& roughness = layer->blocks[BASIC_BLOCK_ROUGHNESS];
    const lvx_map_c* rough_map = active_map(roughness, ROUGHNESS_MAP);
    // The kind and the roughness both come from brdf_layer_roughness, which is told whether a
    // roughness map is active. The row's float alone does not decide them.
    const brdf_layer_roughness_t shading =
        brdf_layer_roughness(rough_map != nullptr, roughness.get_float(ROUGHNESS_ROUGHNESS));
    out.kind = shading.kind;
    out.rough_map = shading.rough_map;
    out.roughness = shading.roughness;
    // The roughness texture is made only while a map is active and its handle is still unbuilt.
    if (rough_map && rough_textures[index] < 0)
        rough_textures[index] = texture_from_map(hal, *rough_map, shader_map_colour);

    const pblock_c& reflectance = layer->blocks[BASIC_BLOCK_REFLECTANCE];
    // ref0 and ref1 are each made once. A failed build stays -1 and is tried again on the next
    // call.
    if (ref0_textures[index] < 0)
        ref0_textures[index] = map_or_colour_texture(hal, reflectance, REFLECTANCE_COLOR0, REFLECTANCE_MAP0);
    if (ref1_textures[index] < 0)
        ref1_textures[index] = map_or_colour_texture(hal, reflectance, REFLECTANCE_COLOR1, REFLECTANCE_MAP1);

    const lvx_map_c* bump = active_map(roughness, ROUGHNESS_BUMP);
    // Without an active bump map, bump and bump_map keep the defaults set at the top.
    if (!bump) return true;
    // The map's factor becomes the bump strength, for example 30 when its factor row is 30.
    out.bump = bump->factor();
    out.bump_map = 1;
    if (bump_textures[index] < 0) bump_textures[index] = texture_from_map(hal, *bump, shader_map_bump);
    return true;
}
