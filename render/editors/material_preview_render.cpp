/*
 * Drives the material preview render. It loads a test room into an engine, puts a copy of the
 * edited material into the room's first material and renders through the host, with start and stop
 * each run on a thread of their own. engine_lock keeps run_start, run_stop and the destructor's
 * stop from overlapping. thread_lock guards the stopper handle, which stop() may replace from a
 * worker. wait_threads runs before each new start and on destruction.
 */
#include "render/editors/material_preview_render.h"

#include <algorithm>
#include <cstring>

#include "foundation/path.h"
#include "render/engine/kernel.h"
#include "render/material/material.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"

str_c material_test_room_path(const char* editor_folder, int32_t room) {
    str_c folder(editor_folder);
    const size_t length = std::strlen(editor_folder);
    const bool separated = length > 0 && (editor_folder[length - 1] == '\\' || editor_folder[length - 1] == '/');
    // Room is 0-based and its folder 1-based: room 0 in "ed" gives "ed\testroom01\scene.lvx". A
    // backslash is added only when the folder doesn't already end in a separator.
    str_c path("%s%stestroom%02d\\scene.lvx", folder.c_str(), separated ? "" : "\\", room + 1);
    path_to_active_os(path.data());
    return path;
}

material_preview_render_c::material_preview_render_c(trace_c* trace) : log(trace) {
    // A worker calls request_stop when the passes are done; stopping joins the workers, so stop()
    // hands the work to another thread.
    host.request_stop = [this] { stop(); };
}

material_preview_render_c::~material_preview_render_c() {
    wait_threads();
    if (engine && engine->rendering()) {
        std::lock_guard<std::mutex> guard(engine_lock);
        engine->stop("nopath", true);
    }
    // Waits again for a stopper a worker may have started during that stop.
    wait_threads();
}

namespace {

void join_and_close(thread_handle_t& thread) {
    join_thread(thread);
    close_thread(thread);
    // Nulled so the handle no longer names the closed thread.
    thread = nullptr;
}

}  // namespace

void material_preview_render_c::wait_threads() {
    join_and_close(starter);
    std::lock_guard<std::mutex> guard(thread_lock);
    join_and_close(stopper);
}

bool material_preview_render_c::load_room(const char* editor_folder, int32_t room) {
    const str_c path = material_test_room_path(editor_folder, room);
    engine = std::make_unique<lvx_engine_c>();
    trace_null_c silent;
    // A room with no materials fails too, since run_start writes into materials[0].
    if (engine->scene().load(path.c_str(), &silent) && engine->scene().materials.cnt() > 0) {
        room_loaded = room;
        return true;
    }
    engine.reset();
    // -1 makes the next start load the room again.
    room_loaded = -1;
    start_failure = str_c("Test room %d could not be loaded", room + 1);
    if (log) log->error("the test room %s could not be loaded", path.c_str());
    return false;
}

bool material_preview_render_c::start(const material_c& edited, const char* editor_folder, img_c& target) {
    if (state() != RENDER_STATE_IDLE) return false;
    wait_threads();  // the last start and stop have returned
    start_failure = str_c();
    const pblock_c& preview = edited.blocks[MATERIAL_BLOCK_PREVIEW];
    const int32_t room = preview.limited_int(PREVIEW_ROOM);
    // The room is loaded only when it changed or when no engine is left after a failure.
    if ((room != room_loaded || !engine) && !load_room(editor_folder, room)) return false;

    lvx_scene_c& scene = engine->scene();
    auto* resolution = static_cast<lvx_resolution_c*>(scene.output_block.custom_data(OUTPUT_RESOLUTION));
    // The render takes the target's size, for example 152 x 152 or 512 x 512.
    resolution->res_block.set_int(RESOLUTION_WIDTH, target.w());
    resolution->res_block.set_int(RESOLUTION_HEIGHT, target.h());
    scene.kernels[std::clamp(scene.render_block.limited_int(RENDER_KERNEL), 0, 1)]->limit_passes(
        preview.limited_int(PREVIEW_PASSES));
    scene.render_block.set_int(RENDER_CPU_THREADS, preview.limited_int(PREVIEW_THREADS));
    host.configure(&scene, &target, preview.limited_int(PREVIEW_SS) != 0);
    host.progress.store(0);
    stop_asked.store(false);

    // A private copy for run_start, so the editor can keep changing its own material.
    copy = std::make_unique<material_c>();
    copy->copy_from(edited);
    // Starting from here on, not once the thread gets going: until then the
    // editor would read idle and leave its commands and close guard open.
    host.set_state(RENDER_STATE_STARTING);
    starter = start_thread(run_start, this);
    if (starter) return true;
    host.set_state(RENDER_STATE_IDLE);
    start_failure = str_c("The preview render could not be started");
    if (log) log->error("the preview render could not be started: no thread could be made for it");
    return false;
}

uintptr_t material_preview_render_c::run_start(void* argument) {
    auto& preview = *static_cast<material_preview_render_c*>(argument);
    std::lock_guard<std::mutex> guard(preview.engine_lock);
    material_c& worn = *preview.engine->scene().materials[0];
    // Reset first so nothing from the last material survives the copy.
    worn.reset();
    worn.copy_from(*preview.copy);
    preview.engine->start("nopath", &preview.quiet, &preview.host);
    return 0;
}

void material_preview_render_c::stop() {
    // Only the first call per render makes a thread; start clears the flag.
    if (stop_asked.exchange(true)) return;
    std::lock_guard<std::mutex> guard(thread_lock);
    join_and_close(stopper);  // of an earlier render: long over
    stopper = start_thread(run_stop, this);
    if (stopper) return;
    // Cleared again so a later call can try.
    stop_asked.store(false);
    if (log) log->error("the preview render could not be stopped: no thread could be made for it");
}

uintptr_t material_preview_render_c::run_stop(void* argument) {
    auto& preview = *static_cast<material_preview_render_c*>(argument);
    // Waits on engine_lock until run_start has returned.
    std::lock_guard<std::mutex> guard(preview.engine_lock);
    preview.engine->stop("nopath", true);
    return 0;
}
