#pragma once
// The texture proper inside a map: a bitmap or a procedural kind. Every kind
// keeps its settings in parameter blocks: block 0 "uvw" and block 1 "rgb",
// shared by all kinds, then the kind's own from block 2 on. Evaluation runs
// on every render worker at once: it only reads blocks and images and writes
// nothing but the caller's buffers.

#include <cstdint>
#include <vector>

#include "foundation/str.h"
#include "render/material/color.h"
#include "ui/pblock/pblocky.h"
#include "ui/pblock/pnotifier.h"

class ray_query_c;
class lvx_thread_c;
class map_editor_c;
struct ray_hit_t;

enum SUBMAP_TYPE : int32_t {
    SUBMAP_BITMAP = 0,
    SUBMAP_RAMP = 1,  // a known name without a class: makes a bitmap
    SUBMAP_CHECKER = 2,
    SUBMAP_NOISE = 3,
    SUBMAP_ROTATION = 4,
    SUBMAP_GRADIENT = 5,
    SUBMAP_DIRT = 6,
    SUBMAP_COLORGEN = 7,
};

// Blocks every kind has, and where the kind's own blocks start.
enum SUBMAP_BLOCK : int32_t {
    SUBMAP_BLOCK_UVW = 0,
    SUBMAP_BLOCK_RGB = 1,
    SUBMAP_BLOCK_KIND = 2,
};

// Values of the "uvw" block.
enum UVW_VALUE : int32_t {
    UVW_FLIP_U, UVW_FLIP_V, UVW_FLIP_W,
    UVW_OFFSET_U, UVW_OFFSET_V, UVW_OFFSET_W,
    UVW_TILE_U, UVW_TILE_V, UVW_TILE_W,
    UVW_ANGLE_U, UVW_ANGLE_V, UVW_ANGLE_W,
    UVW_WARP,
};

// Values of the "rgb" block.
enum RGB_VALUE : int32_t {
    RGB_INVERT, RGB_GAMMA, RGB_RED, RGB_GREEN, RGB_BLUE, RGB_SATURATION, RGB_BRIGHTNESS, RGB_CONTRAST,
    RGB_EQ_LO, RGB_EQ_HI, RGB_CL_LO, RGB_CL_HI,
};

// "bitmap", "ramp", "checker", ... ; "bitmap" for ids outside 1..7.
const char* submap_type_name(int32_t type);
// The type a file names after "type", case ignored: the six procedural
// kinds by name, SUBMAP_BITMAP for any other word (and for none).
SUBMAP_TYPE submap_type_from_name(const char* name);

class lvx_submap_c : public pnotifier_c, public pblocky_c {
public:
    // Builds the "uvw" and "rgb" blocks at their defaults, the submap the
    // listener of every value; a kind then builds its own blocks.
    lvx_submap_c();
    ~lvx_submap_c() override = default;

    // A change through a panel: the attached editor refreshes its preview.
    void notify(pblock_c* block, int32_t id) override;
    // The type name with its first letter upper-cased ("Checker").
    virtual str_c get_display_name() const;
    // Every block value of other, a submap of the same kind, and its folder.
    virtual void copy_from(const lvx_submap_c& other);
    // Makes a relative resource path absolute against folder; false when
    // nothing changed.
    virtual bool expand_path(const char* folder);
    // A relative resource path is now read from folder; the resource is read
    // again when that names another file. The path stays as written.
    virtual void set_folder(const char* folder);
    // For a file written in folder: a relative resource path is rewritten to
    // name the same file from there (bitmap_rebased_path), or whole when
    // that way is too long for its row, and folder becomes the submap's.
    // Nothing is read. False, with path and folder as they were, when the
    // whole file path is too long as well.
    virtual bool rebase_path(const char* folder);
    virtual bool load();  // reads the resource; true when there is none
    virtual int32_t get_width() const { return 256; }
    virtual int32_t get_height() const { return 256; }
    virtual int32_t get_format() const;  // image pixel-format id; RGB32F here
    // The kind's value at uv, after the "uvw" modifiers and before the "rgb"
    // ones. thread, kdtree and hit are absent for previews and thumbnails.
    // scalar asks for one value in all three components.
    virtual void evaluate(lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit, const double uv[2],
                          color3_t& out, bool scalar) const = 0;
    // Above 1 for a floating-point image divided by this on loading.
    virtual float get_max_luminance() const { return 1.0f; }
    virtual bool is_normal_map() const { return false; }
    // Appends the file the resource is read from, if any.
    virtual void gather_paths(std::vector<str_c>& paths) const;
    // Points the resource at its name inside an archive, or with restore
    // back to paths[position]; position moves on past what was used.
    virtual void relocate_paths(const std::vector<str_c>& paths, int32_t& position, bool restore);
    virtual void reload();
    // A resource is being read off the window thread; its picture follows.
    virtual bool reading() const { return false; }

    // pblocky_c: the names of the type table; nothing to update.
    const char* type_name(int32_t type_id) const override { return submap_type_name(type_id); }
    void update() override {}

    // The front end of every lookup: "uvw" modifiers and warp on uv (which
    // it changes), evaluate, then the "rgb" modifiers.
    void sample(lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit, double uv[2], color3_t& out,
                bool scalar) const;
    void apply_rgb_modifiers(color3_t& color) const;

    map_editor_c* editor = nullptr;  // the map editor showing this submap, not owned
    // Where a relative resource path is read from: the folder of the scene
    // or file the submap belongs to; empty for the current directory.
    str_c folder;
};
