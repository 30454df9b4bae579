#pragma once
// A surface as the renderer sees it: its own blocks (name, opacity,
// displacement, toon shading, real-time and preview settings), a thumbnail
// and an ordered stack of layers, one of which is picked at random in
// proportion to its weight at every path vertex. Render workers call the
// const evaluation operations at once; everything else changes the material
// and runs only while no render uses it.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/image/img.h"
#include "foundation/str.h"
#include "render/material/layer.h"
#include "ui/pblock/pblocky.h"

class inic_group_c;
class lvx_kdtree_c;
class lvx_map_c;
class trace_c;

// Bits of material_c::flags, computed by prepare.
enum MATERIAL_FLAG : int32_t {
    MATERIAL_EMITTER = 1,
    MATERIAL_NOT_DIFFUSE = 2,
    MATERIAL_GHOST = 4,
    MATERIAL_SCATTERING = 8,
    MATERIAL_COATING = 16,
};

enum MATERIAL_BLOCK : int32_t {
    MATERIAL_BLOCK_PARAMS = 0,
    MATERIAL_BLOCK_DISPLACEMENT = 1,
    MATERIAL_BLOCK_TOON = 2,
    MATERIAL_BLOCK_OZM = 3,
    MATERIAL_BLOCK_PREVIEW = 4,
};
enum PARAMS_VALUE : int32_t { PARAMS_NAME, PARAMS_ALIAS, PARAMS_TWOSIDED, PARAMS_OPACITY };
enum DISPLACEMENT_VALUE : int32_t {
    DISPLACEMENT_MAP, DISPLACEMENT_REFINE, DISPLACEMENT_MIDPOINT, DISPLACEMENT_HEIGHT,
    DISPLACEMENT_USE_WATER_LEVEL, DISPLACEMENT_WATER_LEVEL, DISPLACEMENT_DETAILS, DISPLACEMENT_SCALE,
};
enum TOON_VALUE : int32_t { TOON_MODE, TOON_COLOR0, TOON_MAP0, TOON_COLOR1, TOON_MAP1, TOON_SHININESS };
enum OZM_VALUE : int32_t { OZM_RADMAP, OZM_ACCURACY };
enum PREVIEW_VALUE : int32_t { PREVIEW_ROOM, PREVIEW_SS, PREVIEW_PASSES, PREVIEW_THREADS };

// Only the first this many layers are ever picked.
constexpr int32_t material_pick_layers = 8;
constexpr int32_t material_preview_size = 152;

class material_c : public pblocky_c {
public:
    // The five blocks at their defaults, no layers, the preview checkered.
    material_c();
    // The editor goes first.
    ~material_c() override;

    int32_t block_count() const override { return 5; }
    const char* type_name(int32_t) const override { return "layered"; }
    int32_t type_id() const override { return 0; }
    void update() override { prepare(); }

    // Appends a new layer of the type, named "Layer #n" (n its position
    // from 1); returns its index.
    int32_t add_layer(int32_t type);
    // A new default layer of the type in place of the one at index; 1, or
    // 0 for an index outside the list.
    int32_t change_layer_type(int32_t index, int32_t type);
    // Appends a layer of the same type holding the same values; nothing for
    // an index outside the list.
    void clone_layer(int32_t index);
    // Later layers move up one; nothing for an index outside the list.
    void delete_layer(int32_t index);
    // "emitter" and "group", case ignored; a basic layer for other text.
    int32_t add_layer_by_name(const char* name);
    // Removes every layer and refills the preview; the blocks keep their
    // values.
    void reset();
    // For a material without layers: the other's block values, copies of
    // its layers and its preview.
    void copy_from(const material_c& other);
    // Rebuilds every layer's BRDF and recomputes flags and emitter_layer;
    // with an active displacement map also the heightfield tree.
    void prepare();

    int32_t layer_count() const { return int32_t(layers.size()); }
    layer_c* layer(int32_t index) const {
        return index >= 0 && index < layer_count() ? layers[size_t(index)].get() : nullptr;
    }

    // One of the first eight layers, at random by weight: u in [0, 1)
    // from the caller's sample sequence. weight_sum receives the sum of
    // the weights that took part / 100. Groups have no BRDF and never take
    // part. None when no layer can be picked (the material then absorbs).
    layer_c* pick_layer(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit, double u,
                        double& weight_sum) const;
    // 1 with the opacity map's value at uv when the map is active; else 0
    // and out untouched.
    int32_t get_opacity(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit, const double uv[2],
                        double& out) const;
    // The opacity map's stochastic cut-out test at uv; 1 (opaque) without
    // an active map.
    int32_t opacity_test(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit,
                         const double uv[2]) const;
    // Toon colours: the map when active, else the colour row's RGB.
    void get_toon_diffuse(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit, const double uv[2],
                          float out[3]) const;
    void get_toon_specular(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit, const double uv[2],
                           float out[3]) const;

    // Every map of the material in archive order: "Opacity", "Displace",
    // toon "Map0" and "Map1", then per layer its weight map and its slots.
    void for_each_map(const std::function<void(lvx_map_c&)>& visit) const;
    // The files the active bitmaps read, in that order.
    void gather_map_paths(std::vector<str_c>& paths) const;
    // Points the active bitmaps at their archive names, or with restore
    // back to paths; position moves on past what was used.
    void relocate_map_paths(const std::vector<str_c>& paths, int32_t& position, bool restore);

    // Material files (".lxm") and the material group of other files.
    //
    // 1, or 0 when the file cannot be written: why says why when given.
    // The file's relative bitmap paths name their pictures from its folder
    // (lvx_submap_c::rebase_path); the material's own paths and folders stay
    // as they were.
    int32_t save(const char* path, str_c* why = nullptr);
    // The file's blocks, layers and thumbnail in place of the current ones,
    // keeping the current "Name"; relative bitmap paths then point below the
    // file's folder, and paths_changed tells whether any did. 0, with the
    // material unchanged, when the file does not parse or holds no
    // "materialDef" group.
    int32_t load(const char* path, bool* paths_changed = nullptr);
    // The content of a material group inside another file, "Name" included;
    // paths are taken as they stand. 0 without a group.
    int32_t read_group(const inic_group_c* group);
    // The group under group_name: blocks, layers, thumbnail, closing brace.
    // 0 when writing failed.
    int32_t write_group(std::FILE* file, const char* group_name) const;
    // A zip holding the material file (named like material_path) and every
    // bitmap its active maps use, under "maps/". Afterwards the bitmap paths
    // are in lower case. Progress and faults go to log.
    void archive(const char* material_path, const char* zip_path, trace_c* log);

    // The material editor window showing this material, owned.
    std::unique_ptr<pnotifier_c> editor;
    img_c preview;  // 152 x 152 RGB8 thumbnail
    std::vector<std::unique_ptr<layer_c>> layers;
    int32_t flags = 0;                 // MATERIAL_FLAG bits
    layer_c* emitter_layer = nullptr;  // the last emitter layer; not owned
    // The displacement map's heightfield, traced by displacement shells;
    // null without an active map.
    std::unique_ptr<lvx_kdtree_c> heightfield;

private:
    void refill_preview();
    lvx_map_c* map_row(int32_t block, int32_t value) const;
    void toon_color(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit, const double uv[2], int32_t color_value,
                    int32_t map_value, float out[3]) const;
    // Drops emitter_layer before the layer it points to goes away.
    void forget(const layer_c* layer);
};

// Only the thumbnail of a material file, into image made 152 x 152 RGB8.
// 0 when the file cannot be read or parsed, holds no "materialDef" group or
// that group no thumbnail.
int32_t read_material_thumbnail(const char* path, img_c* image);
// Only the name a material file's material was saved with (its "Name"
// row, the default when the file names none); false when the file cannot
// be read or parsed or holds no "materialDef" group.
bool read_material_name(const char* path, str_c& name);
