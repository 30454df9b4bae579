// The window thread's longest wait while a scene of one object of many
// triangles loads or is saved. Load: before, the document read it on that
// thread (background 0); now the scene is read on a background job while
// the thread takes messages, here a check every millisecond, and only taken
// as the document's scene there at the job's end (background 1). Save
// (scene_save_window_wait): before, the document wrote the text and every
// mesh on that thread (mode 0); now Save under the scene's own name writes
// the text there and the rest on a job (mode 1), and a save as a file in
// another folder writes the meshes on the job (mode 2). wait_ms is the
// longest stretch the thread could not answer.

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

using bench_clock = std::chrono::steady_clock;

double ms_of(bench_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs the work on the job while this thread checks in every millisecond;
// before is when this thread last answered, and is when it answers again
// on return. The longest stretch without an answer goes into longest.
void check_in_during(background_job_c& job, const background_job_c::work_t& work, bench_clock::time_point& before,
                     double& longest) {
    job.start("bench", work, [] {});
    while (!job.work_ended()) {
        longest = std::max(longest, ms_of(bench_clock::now() - before));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        before = bench_clock::now();
    }
    job.finish();
}

void scene_window_wait(benchmark::State& state) {
    const std::string path = big_scene(static_cast<int32_t>(state.range(0)));
    const bool background = state.range(1) != 0;
    trace_null_c log;
    double longest = 0;
    bool loaded = true;
    background_job_c job;
    for (auto _ : state) {
        lx_doc_c doc(nullptr, nullptr, &log);
        auto before = bench_clock::now();
        if (!background) {
            loaded = doc.load(path.c_str()) && loaded;
        } else {
            lx_scene_read_t read;
            check_in_during(
                job, [&](progress_c& progress) { read = lx_doc_c::read_scene(path.c_str(), &progress); }, before,
                longest);
            loaded = doc.take_scene(path.c_str(), std::move(read)) && loaded;
        }
        longest = std::max(longest, ms_of(bench_clock::now() - before));
        state.PauseTiming();
        doc.close();
        state.ResumeTiming();
    }
    if (!loaded) state.SkipWithError("not loaded");
    state.counters["wait_ms"] = longest;
}

void scene_save_window_wait(benchmark::State& state) {
    const std::string path = big_scene(static_cast<int32_t>(state.range(0)));
    const int64_t mode = state.range(1);
    const std::string saved_as = "doc_bench_saved_as";
    const std::string target = mode == 2 ? saved_as + "/scene.lvx" : path;
    trace_null_c log;
    double longest = 0;
    bool saved = true;
    background_job_c job;
    for (auto _ : state) {
        // A scene as loaded: a save as another file moves it there.
        state.PauseTiming();
        lx_doc_c doc(nullptr, nullptr, &log);
        saved = doc.load(path.c_str()) && saved;
        state.ResumeTiming();
        auto before = bench_clock::now();
        if (mode == 0) {
            saved = doc.engine()->scene().save(target.c_str(), &log, SAVE_GEOMETRY_ALL) && saved;
        } else {
            lx_scene_write_t write = doc.begin_save(target.c_str());
            if (write)
                check_in_during(
                    job, [&](progress_c& progress) { lx_doc_c::write_scene(*write, &progress); }, before, longest);
            saved = doc.end_save(std::move(write)) && saved;
        }
        longest = std::max(longest, ms_of(bench_clock::now() - before));
        state.PauseTiming();
        doc.close();
        state.ResumeTiming();
    }
    // The saved-as copy is as large as the scene: not left behind.
    if (mode == 2) {
        std::error_code ignored;
        std::filesystem::remove_all(saved_as, ignored);
    }
    if (!saved) state.SkipWithError("not saved");
    state.counters["wait_ms"] = longest;
}

}  // namespace

BENCHMARK(scene_save_window_wait)
    ->ArgNames({"faces", "mode"})
    ->ArgsProduct({{5000000}, {0, 1, 2}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(scene_window_wait)
    ->ArgNames({"faces", "background"})
    ->ArgsProduct({{1000000}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
