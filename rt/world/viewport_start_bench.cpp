#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "foundation/trace.h"
#include "render/material/layer.h"
#include "render/material/material.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/save_geometry.h"
#include "render/scene/scene.h"
#include "rt/engine/ozm_engine.h"
#include "rt/hal/rtrt/hal_rtrt.h"
#include "rt/hal/rtrt/hal_rtrt_frame.h"
#include "rt/scene/camera.h"
#include "rt/world/scene.h"

// The 3D viewport's start on the ray-traced back end, stage by stage, as the
// program runs it on a scene of one sphere of about range(0) triangles
// (saved to a scene file first): the scene file read into the real-time
// scene, the first frame's hand-off (conversion and the render's start), and
// the frames until the first picture shows the scene. Each stage reports its
// seconds (the hand-off's and the render's own start's also as the process's
// processor seconds, every thread's) and the process's peak resident memory
// within it (Linux: the peak is reset through /proc/self/clear_refs before
// each stage), and the memory held after it. The program's own figures add
// the document's scene.

namespace {

constexpr float units_per_metre = 8192.0f / 200.0f;

// Resident kilobytes: the peak since the last reset ("VmHWM") or now ("VmRSS").
int64_t status_kb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0) return std::stoll(line.substr(key.size()));
    return -1;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double mb(int64_t kb) { return double(kb) / 1024.0; }

// A latitude-longitude sphere of radius 1 m at the origin, its seam and
// poles with vertices of their own, smooth normals and one material, as a
// scene file holds it.
void make_sphere_scene(lvx_scene_c& scene, int32_t rows, int32_t columns) {
    material_c* material = scene.get_material("Default");
    material->add_layer(LAYER_BASIC);
    lvx_frame_c& frame = *scene.add_frame();
    frame.add_camera("photographic");
    auto* object = new lvx_object_c;
    frame.add_object(object);
    lvx_mesh_c& mesh = *object->add_mesh(material);
    mesh.allocate((rows + 1) * (columns + 1), 2 * rows * columns);
    const double r = units_per_metre;
    for (int32_t i = 0; i <= rows; ++i) {
        const double theta = M_PI * double(i) / rows;
        for (int32_t j = 0; j <= columns; ++j) {
            const double phi = 2 * M_PI * double(j) / columns;
            double* p = mesh.vertices[i * (columns + 1) + j].position;
            p[0] = r * std::sin(theta) * std::cos(phi);
            p[1] = r * std::sin(theta) * std::sin(phi);
            p[2] = r * std::cos(theta);
        }
    }
    int32_t f = 0;
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < columns; ++j) {
            const int32_t a = i * (columns + 1) + j, b = a + 1, c = a + columns + 1, d = c + 1;
            for (const auto& corners : {std::array<int32_t, 3>{a, c, d}, std::array<int32_t, 3>{a, d, b}}) {
                mesh_face_t& face = mesh.faces[f++];
                for (int32_t k = 0; k < 3; ++k) {
                    const int32_t v = corners[size_t(k)];
                    face.vertex_index[k] = v;
                    face.uv[k][0] = double(v % (columns + 1)) / columns;
                    face.uv[k][1] = double(v / (columns + 1)) / rows;
                    for (int32_t a3 = 0; a3 < 3; ++a3) face.normal[k][a3] = mesh.vertices[v].position[a3] / r;
                }
            }
        }
    }
    mesh.build_tangents();
}

using clock = std::chrono::steady_clock;

double seconds(clock::time_point since) { return std::chrono::duration<double>(clock::now() - since).count(); }

// The process's processor seconds, every thread's.
double processor_seconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// A stage's seconds and processor seconds from the clock's making, as the
// counters NAME_s and NAME_cpu_s.
struct stage_clock_t {
    clock::time_point wall = clock::now();
    double processor = processor_seconds();

    void count(benchmark::State& state, const std::string& name) const {
        state.counters[name + "_s"] = seconds(wall);
        state.counters[name + "_cpu_s"] = processor_seconds() - processor;
    }
};

// The sphere of about `triangles` triangles written as a scene file in a
// folder of its own, which goes with the object.
class sphere_file_c {
public:
    explicit sphere_file_c(int32_t triangles)
        : folder(std::filesystem::temp_directory_path() / ("lvx_viewport_start_" + std::to_string(triangles))) {
        const int32_t rows = int32_t(std::lround(std::sqrt(triangles / 4.0)));
        const int32_t columns = triangles / (2 * rows);
        std::filesystem::create_directories(folder);
        path = (folder / "sphere.lvx").string();
        lvx_scene_c scene;
        make_sphere_scene(scene, rows, columns);
        trace_null_c quiet;
        written = scene.save(path.c_str(), &quiet, SAVE_GEOMETRY_ALL);
    }
    ~sphere_file_c() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::string path;
    bool written = false;
};

// The engine camera 3 m in front of the sphere, the window 800 x 600.
constexpr int32_t width = 800, height = 600;

void face_the_sphere(ozm_engine_c& engine, hal_rtrt_c& hal) {
    engine.hal = &hal;
    engine.params.hal = OZMSDK_HAL_RTRT;
    ozm_camera_c camera;
    camera.set_O(ozmsdk_vec3_c(0, -3 * units_per_metre, 0));
    camera.set_from_dir(ozmsdk_vec3_c(0, 1, 0), ozmsdk_vec3_c(1, 0, 0));
    engine.set_camera(camera, width, height);
    hal.begin_frame(width, height);
}

// Frames until the first picture shows the scene.
void first_picture(ozm_engine_c& engine, hal_rtrt_c& hal, ozm_scene_c& scene) {
    while (!hal.shows_scene()) {
        hal.begin_frame(width, height);
        engine.render_scene_rtrt(scene);
        hal.frame()->present();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void viewport_start(benchmark::State& state) {
    const sphere_file_c file(int32_t(state.range(0)));
    if (!file.written) {
        state.SkipWithError("the sphere scene was not written");
        return;
    }
    const std::string& path = file.path;
    for (auto _ : state) {
        const int64_t base = status_kb("VmRSS");
        trace_null_c quiet;
        ozm_scene_c scene;

        reset_peak();
        auto at = clock::now();
        if (!scene.load_lvx(&quiet, path.c_str())) {
            state.SkipWithError("the sphere scene was not read");
            break;
        }
        state.counters["read_s"] = seconds(at);
        state.counters["read_peak_mb"] = mb(status_kb("VmHWM") - base);
        state.counters["read_held_mb"] = mb(status_kb("VmRSS") - base);

        hal_rtrt_frame_c view;
        hal_rtrt_c hal(&view);
        ozm_engine_c engine;
        face_the_sphere(engine, hal);
        // The engine's own conversion, timed apart from the render's start.
        engine.rtrt_convert = [&](ozm_scene_c& rendered, lvx_scene_c& render, trace_c* log) {
            const stage_clock_t converting;
            rendered.to_lvx_scene(log, render, &engine.camera);
            rendered.render_objects = rendered.render_object_sources();
            converting.count(state, "convert");
            state.counters["convert_peak_mb"] = mb(status_kb("VmHWM") - base);
        };

        reset_peak();
        const stage_clock_t handing_off;
        engine.render_scene_rtrt(scene);
        handing_off.count(state, "handoff");
        state.counters["handoff_peak_mb"] = mb(status_kb("VmHWM") - base);

        reset_peak();
        at = clock::now();
        first_picture(engine, hal, scene);
        state.counters["picture_s"] = seconds(at);
        state.counters["picture_peak_mb"] = mb(status_kb("VmHWM") - base);
        state.counters["running_held_mb"] = mb(status_kb("VmRSS") - base);
        hal.shutdown();
    }
}

// The render's own start on the same file, for comparison: the back end
// reads the file itself (as the renderer does) and renders it.
void render_start(benchmark::State& state) {
    const stage_clock_t writing;
    const sphere_file_c file(int32_t(state.range(0)));
    writing.count(state, "write");
    for (auto _ : state) {
        const int64_t base = status_kb("VmRSS");
        hal_rtrt_frame_c view;
        hal_rtrt_c hal(&view);
        ozm_engine_c engine;
        face_the_sphere(engine, hal);
        bool loaded = false;
        engine.rtrt_convert = [&](ozm_scene_c&, lvx_scene_c& render, trace_c* log) {
            const stage_clock_t loading;
            loaded = render.load(file.path.c_str(), log);
            loading.count(state, "load");
        };
        ozm_scene_c empty;
        reset_peak();
        const stage_clock_t starting;
        engine.render_scene_rtrt(empty);
        starting.count(state, "handoff");
        if (!loaded) {
            state.SkipWithError("the sphere scene was not read");
            break;
        }
        first_picture(engine, hal, empty);
        starting.count(state, "picture");
        state.counters["picture_peak_mb"] = mb(status_kb("VmHWM") - base);
        state.counters["running_held_mb"] = mb(status_kb("VmRSS") - base);
        hal.shutdown();
    }
}

// One start a size: each is a process's whole memory story.
void start_sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(1000000)->Arg(5000000)->ArgNames({"triangles"})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}

}  // namespace

BENCHMARK(viewport_start)->Apply(start_sizes);
BENCHMARK(render_start)->Apply(start_sizes);
