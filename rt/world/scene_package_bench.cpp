#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "foundation/trace.h"
#include "rt/world/entity_kind.h"
#include "rt/world/entity_model.h"
#include "rt/world/scene.h"

// Loading a package of many parts: one model of n empty meshes (each with
// its "shader" line in the script) beside n tags, each with its group and
// member. A load that looks statements up from the start each time grows
// with the square of n.

namespace {

void BM_load_package(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("lvx_package_bench_" + std::to_string(std::random_device{}()) + ".ozm"))
                                 .string();
    trace_null_c trace;
    {
        ozm_scene_c scene;
        scene.add_entity(OZMSDK_ENTITY_MODEL, "many meshes", ozmsdk_vec3_c(0, 0, 0));
        static_cast<ozm_entity_model_c*>(scene.entity(OZMSDK_ENTITY_MODEL, 0))->create(n);
        for (int32_t i = 0; i < n; ++i) scene.add_entity(OZMSDK_ENTITY_TAG, "tag", ozmsdk_vec3_c(0, 0, 0));
        if (!scene.save(&trace, path.c_str(), false)) state.SkipWithError("the package could not be saved");
    }
    for (auto _ : state) {
        ozm_scene_c scene;
        if (!scene.load(&trace, path.c_str())) state.SkipWithError("the package could not be loaded");
    }
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    std::remove(path.c_str());
}
BENCHMARK(BM_load_package)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
