#pragma once
// A model of the real-time scene (kind 5): triangle meshes with a shader
// each, placed by the entity's frame, with an optional radiance map shared
// by its meshes and addressed by their second UVs.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/image/img.h"
#include "rt/world/entity.h"
#include "rt/world/entity_kind.h"
#include "rt/world/model_mesh.h"
#include "rt/world/rad_spot.h"

enum MODEL_BLOCK : int32_t { MODEL_BLOCK_DEBUG = 1, MODEL_BLOCK_MAIN = 2 };
enum MODEL_DEBUG_VALUE : int32_t {
    MODEL_VIEW_NORMALS = 0,
    MODEL_NORMALS_LENGTH = 1,
    MODEL_VIEW_PIVOT = 2,
    MODEL_PIVOT_LENGTH = 3,
    MODEL_TRIANGULATION = 4,
};
enum MODEL_MAIN_VALUE : int32_t { MODEL_DENSITY = 0, MODEL_MATTE = 1 };

// The largest radiance map a record may hold.
constexpr int32_t radmap_max_side = 512;

class ozm_entity_model_c : public ozm_entity_c {
public:
    ozm_entity_model_c();

    int32_t block_count() const override { return 3; }
    int32_t type_id() const override { return OZMSDK_ENTITY_MODEL; }

    // The record is checked whole before anything changes: every count
    // against the bytes present, every corner against its mesh's vertices,
    // the radiance map's side against 1 .. radmap_max_side. False for a bad one.
    bool read_bin(vfile_c& file) override;
    bool write_bin(std::FILE* file, bool with_radmap) override;
    void read_inic(const inic_group_c* group) override;
    void write_inic(std::FILE* file) override;
    // "Density" from the total area, the boxes, the weld with charts and
    // cache order, tangents, then the radiance-map charts.
    void compile(trace_c* trace) override;
    void hit_test_fine(ozmsdk_hit_t& hit, const ozmsdk_ray3_c& ray) override;
    void get_bbox(ozmsdk_box3_c& box) const override { box = bbox; }
    void drop_shader(const ozmsdk_hit_t& hit, int32_t shader) override;
    void get_info(trace_c* trace) override;
    // While selected, the bounding box in a yellow pulse of the time,
    // depth-tested, through the engine's helper.
    void render_helper(ozm_engine_c* engine, int value) override;
    // Pass 0 (colour): every mesh in colour, or as matte with "Matte" on,
    // then the overlays "Triangulation", "View normals" and "View pivot"
    // ask for. Any other pass: every mesh into the depth pre-pass, unless
    // "Matte" is on.
    void render(ozm_engine_c* engine, int pass) override;
    // The radiance-map texture and the meshes' buffers (build_meshes).
    bool build(ozm_engine_c* engine) override;
    // The HAL keeps what build made until its device goes: nothing to free.
    bool release(ozm_engine_c*) override { return true; }

    // n empty meshes in place of the old ones.
    void create(int32_t n);
    int32_t total_nv() const;
    int32_t total_nt() const;
    // 2^(Density + 5), at least 128 and at most 512.
    int32_t radmap_size() const;
    // The radiance map converted, flipped top to bottom and saved by the
    // path's extension (quality 100); true without writing when there is
    // no map.
    bool save_radmap_rgb32f(const char* path) const { return save_radmap(path, OZMSDK_IMG_FORMAT_RGB32F); }
    bool save_radmap_rgb16(const char* path) const { return save_radmap(path, OZMSDK_IMG_FORMAT_RGB16); }
    bool save_radmap_rgb8(const char* path) const { return save_radmap(path, OZMSDK_IMG_FORMAT_RGB8); }
    // Every mesh triangle cut into texel fragments of the radiance map;
    // the number appended.
    int32_t test_frag_polytope(std::vector<rad_spot_c>& out) const;
    // Colours the fragments by their interpolated normal in world axes.
    void test_frag_normals(std::vector<rad_spot_c>& fragments) const;
    // Packs the meshes' charts into the radiance map and sets every
    // vertex's second UVs from its chart's rectangle.
    void build_radmap_charts();
    // The radiance-map texture (when there is a map) and every mesh's
    // buffers; false at the first that cannot be made.
    bool build_meshes(hal_c& hal);

    std::vector<std::unique_ptr<ozm_entity_model_mesh_c>> meshes;
    ozmsdk_box3_c bbox{ozmsdk_vec3_c(0), ozmsdk_vec3_c(0)};
    std::unique_ptr<img_c> radmap;  // N x N RGB32F
    int32_t radmap_tex = -1;

private:
    bool save_radmap(const char* path, int32_t format) const;
};
