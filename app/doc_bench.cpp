// The window thread's longest wait while a scene of one object of many
// triangles loads: before, the document read it on that thread (mode 0);
// now the scene is read on a background job while the thread takes
// messages, here a check every millisecond, and only taken as the
// document's scene there at the job's end (mode 1). wait_ms is the longest
// stretch the thread could not answer.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/doc.h"
#include "foundation/background_job.h"
#include "foundation/progress.h"
#include "foundation/trace.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"

namespace {

// A scene of one object of `faces` triangles over a grid of vertices,
// written once per size into the working folder.
std::string big_scene(int32_t faces) {
    const std::string folder = "doc_bench_" + std::to_string(faces);
    const std::string path = folder + "/scene.lvx";
    if (std::filesystem::exists(path)) return path;
    lvx_scene_c scene;
    lvx_frame_c* frame = scene.add_frame();
    frame->add_camera("photographic");
    auto* object = new lvx_object_c;
    frame->add_object(object);
    lvx_mesh_c* mesh = object->add_mesh(scene.get_material("Grey"));
    const int32_t side = 1024;
    const int32_t vertices = side * side;
    mesh->allocate(vertices, faces);
    for (int32_t v = 0; v < vertices; ++v) {
        mesh->vertices[v].position[0] = v % side;
        mesh->vertices[v].position[1] = v / side;
        mesh->vertices[v].position[2] = 0;
    }
    for (int32_t f = 0; f < faces; ++f) {
        mesh_face_t& face = mesh->faces[f];
        const int32_t corner = (f / 2) % (vertices - side - 1);
        face.vertex_index[0] = corner;
        face.vertex_index[1] = corner + 1 + (f % 2) * side;
        face.vertex_index[2] = corner + side;
        for (auto& n : face.normal) n[2] = 1;
    }
    trace_null_c quiet;
    std::filesystem::create_directories(folder);
    scene.save(path.c_str(), &quiet, SAVE_GEOMETRY_ALL);
    return path;
}

void scene_window_wait(benchmark::State& state) {
    const std::string path = big_scene(static_cast<int32_t>(state.range(0)));
    const bool background = state.range(1) != 0;
    trace_null_c log;
    using clock = std::chrono::steady_clock;
    const auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    double longest = 0;
    bool loaded = true;
    background_job_c job;
    for (auto _ : state) {
        lx_doc_c doc(nullptr, nullptr, &log);
        auto before = clock::now();
        if (!background) {
            loaded = doc.load(path.c_str()) && loaded;
        } else {
            lx_scene_read_t read;
            job.start("bench", [&](progress_c& progress) { read = lx_doc_c::read_scene(path.c_str(), &progress); },
                      [] {});
            while (!job.work_ended()) {
                const auto now = clock::now();
                longest = std::max(longest, ms(now - before));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                before = clock::now();
            }
            job.finish();
            loaded = doc.take_scene(path.c_str(), std::move(read)) && loaded;
        }
        longest = std::max(longest, ms(clock::now() - before));
        state.PauseTiming();
        doc.close();
        state.ResumeTiming();
    }
    if (!loaded) state.SkipWithError("not loaded");
    state.counters["wait_ms"] = longest;
}

}  // namespace

BENCHMARK(scene_window_wait)
    ->ArgNames({"faces", "background"})
    ->ArgsProduct({{1000000}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
