#pragma once
// The value of every texture-map row: on/off, strength factor, resource path
// and one owned submap, which is the texture proper. Evaluation may run on
// every render worker at once: it reads the blocks and the submap and writes
// only the caller's buffers.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/str.h"
#include "render/material/color.h"
#include "render/material/spectrum.h"
#include "render/material/submap.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pnotifier.h"

class img_c;
class inic_group_c;

// What the row holds, fixed by the row's definition.
enum MAP_KIND : int32_t {
    MAP_KIND_COLOR = 0,
    MAP_KIND_BUMP = 1,
    MAP_KIND_SCALAR = 2,  // bit 1: thumbnails are grey
};

// Values of the "factor" block and of the "resource" block.
enum MAP_FACTOR_VALUE : int32_t { MAP_ACTIVE = 0, MAP_FACTOR = 1 };
enum MAP_RESOURCE_VALUE : int32_t { MAP_PATH = 0 };

constexpr int32_t map_path_max = 1000;  // characters kept by the packed record

// The fixed byte image of the map's own rows.
struct map_packed_t {
    uint8_t active;  // 0 or 1
    uint8_t reserved0[3];
    float factor;
    char path[map_path_max + 1];
    uint8_t reserved1[55];
};
static_assert(sizeof(map_packed_t) == 1064);

class lvx_map_c : public pnotifier_c {
public:
    // Both blocks at their defaults and a bitmap submap with an empty path.
    explicit lvx_map_c(int32_t kind);
    lvx_map_c(const lvx_map_c&) = delete;
    lvx_map_c& operator=(const lvx_map_c&) = delete;
    ~lvx_map_c() override;

    // Passed on to the listener, when there is one.
    void notify(pblock_c* block, int32_t id) override;

    // Replaces the submap by a new one of the type, at its defaults, in the
    // old one's folder.
    void create_submap(int32_t type);
    // From the row's group: "active" (default off), "factor" (default 50),
    // "path", then a new submap from "submapDef" when there is one. Does not
    // load the submap's resource. Returns 1.
    int32_t read_group(const inic_group_c* group);
    // An independent copy of other: kind, rows, packed record and a submap
    // of the same type with the same values. The listener and the submap's
    // editor are not copied.
    void copy_from(const lvx_map_c& other);
    // The packed record refreshed from the rows.
    const map_packed_t& pack();
    // The rows from a packed record, then the record kept whole. Does not
    // load the submap's resource.
    void unpack(const map_packed_t& source);

    bool active() const { return factor_block.get_int(MAP_ACTIVE) != 0; }
    float factor() const { return factor_block.get_float(MAP_FACTOR); }
    const char* path() const { return resource_block.text(MAP_PATH); }

    // Evaluation. uv is copied, never changed; thread, kdtree and hit go to
    // the submap unchanged and may be absent.
    //
    // The stochastic opacity test: passes for about the scalar value's
    // share of all points, always alike for the same uv.
    bool threshold_test(lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit, const double uv[2]) const;
    float sample_scalar(lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit, const double uv[2]) const;
    // The tangent-space perturbed normal, not normalised; (0, 0, 1) when the
    // factor is too small to matter.
    void bump_normal(lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit, const double uv[2],
                     float normal[3]) const;
    void sample_spectrum(lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit, const double uv[2],
                         spectrum_t& out) const;

    // Forwarded to the submap when the map is active.
    void gather_paths(std::vector<str_c>& paths) const;
    void relocate_paths(const std::vector<str_c>& paths, int32_t& position, bool restore);

    // Fills the whole RGB8 image.
    void render_thumbnail(img_c& image) const;

    pblock_c resource_block;  // "resource": the path
    pblock_c factor_block;    // "factor": active and factor
    std::unique_ptr<lvx_submap_c> submap;  // never null
    int32_t kind;
    pnotifier_c* listener = nullptr;  // not owned
    map_packed_t packed{};
};

// Fills an RGB8 image with the submap seen without a hit, framed by a
// black and white dashed border.
void render_submap_preview(const lvx_submap_c& submap, img_c& image);
