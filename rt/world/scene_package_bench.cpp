#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "foundation/trace.h"
#include "rt/world/entity_kind.h"
#include "rt/world/entity_model.h"
#include "rt/world/scene.h"

// Loading packages of many parts: one model of n empty meshes (each with
// its "shader" line in the script), or n tags (each with its group and its
// member). A load that looks statements or members up from the start each
// time grows with the square of n.

namespace {

void load_package(benchmark::State& state, const std::function<void(ozm_scene_c&, int32_t)>& fill) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("lvx_package_bench_" + std::to_string(std::random_device{}()) + ".ozm"))
                                 .string();
    trace_null_c trace;
    {
        ozm_scene_c scene;
        fill(scene, int32_t(state.range(0)));
        if (!scene.save(&trace, path.c_str(), false)) state.SkipWithError("the package could not be saved");
    }
    for (auto _ : state) {
        ozm_scene_c scene;
        if (!scene.load(&trace, path.c_str())) state.SkipWithError("the package could not be loaded");
    }
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    std::remove(path.c_str());
}

void BM_load_package_of_meshes(benchmark::State& state) {
    load_package(state, [](ozm_scene_c& scene, int32_t n) {
        scene.add_entity(OZMSDK_ENTITY_MODEL, "many meshes", ozmsdk_vec3_c(0, 0, 0));
        static_cast<ozm_entity_model_c*>(scene.entity(OZMSDK_ENTITY_MODEL, 0))->create(n);
    });
}
BENCHMARK(BM_load_package_of_meshes)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_load_package_of_tags(benchmark::State& state) {
    load_package(state, [](ozm_scene_c& scene, int32_t n) {
        for (int32_t i = 0; i < n; ++i) scene.add_entity(OZMSDK_ENTITY_TAG, "tag", ozmsdk_vec3_c(0, 0, 0));
    });
}
BENCHMARK(BM_load_package_of_tags)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
