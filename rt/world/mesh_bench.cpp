#include <benchmark/benchmark.h>

#include <vector>

#include "rt/world/entity_model.h"

// Welding and radiance-map chart packing of a model of about a million
// triangles: a grid of 708 x 708 quads whose corners all come apart (3
// vertices per triangle), with its UVs in tiles of 22 x 22 quads, so that
// the weld keeps the tile borders apart and the charts are the 33 x 33 tiles.

namespace {

constexpr int32_t quads = 708, tile = 22;

void fill_grid(ozm_entity_model_mesh_c& mesh) {
    mesh.create(6 * quads * quads, 2 * quads * quads);
    int32_t v = 0, t = 0;
    for (int32_t y = 0; y < quads; ++y) {
        for (int32_t x = 0; x < quads; ++x) {
            const int32_t tx = x / tile * tile, ty = y / tile * tile;
            const auto corner = [&](int32_t cx, int32_t cy) {
                mdl_v_t& out = mesh.verts[v];
                out.p = {static_cast<float>(cx) * 0.1f, static_cast<float>(cy) * 0.1f, 0};
                out.uv = {static_cast<float>(cx - tx) / tile, static_cast<float>(cy - ty) / tile};
                out.n = {0, 0, 1};
                return v++;
            };
            const int32_t a = corner(x, y), b = corner(x + 1, y), c = corner(x + 1, y + 1);
            mesh.tris[t++] = {{a, b, c}};
            const int32_t d = corner(x, y), e = corner(x + 1, y + 1), f = corner(x, y + 1);
            mesh.tris[t++] = {{d, e, f}};
        }
    }
    mesh.update_bbox();
}

void BM_weld_1m_triangles(benchmark::State& state) {
    ozm_entity_model_c model;
    model.create(1);
    ozm_entity_model_mesh_c& mesh = *model.meshes[0];
    for (auto _ : state) {
        state.PauseTiming();
        fill_grid(mesh);
        state.ResumeTiming();
        mesh.weld(true, true);
    }
    state.counters["vertices"] = static_cast<double>(mesh.uvw_nv());
    state.counters["triangles"] = static_cast<double>(mesh.uvw_nt());
}
BENCHMARK(BM_weld_1m_triangles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_chart_packing_1m_triangles(benchmark::State& state) {
    ozm_entity_model_c model;
    model.create(1);
    fill_grid(*model.meshes[0]);
    model.meshes[0]->weld(false, false);
    model.blocks[MODEL_BLOCK_MAIN].set_int(MODEL_DENSITY, 4);
    for (auto _ : state) model.build_radmap_charts();
    state.counters["vertices"] = static_cast<double>(model.meshes[0]->uvw_nv());
}
BENCHMARK(BM_chart_packing_1m_triangles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
