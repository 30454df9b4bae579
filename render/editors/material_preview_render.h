#pragma once
// The material editor's preview render: a test room loaded from the editor
// folder ("testroom%02d\scene.lvx", rooms 0-8 in folders 01-09) when the
// material's "Room" changes, the edited material copied into the room's
// first material (the one its objects wear) and rendered progressively by
// the engine into the preview image in use. Start runs on the GUI thread
// and hands the engine's start to a thread of its own; stop, from the GUI
// or from worker 0 at the pass limit, runs on another. Start and stop of
// the engine never overlap.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/image/img.h"
#include "foundation/str.h"
#include "foundation/thread.h"
#include "foundation/trace.h"
#include "render/editors/material_preview_host.h"
#include "render/engine/engine.h"

class material_c;
class lvx_scene_c;

// "<folder>\testroom%02d\scene.lvx" with room + 1, in the system's form.
str_c material_test_room_path(const char* editor_folder, int32_t room);

class material_preview_render_c {
public:
    // Failures to load a test room go to log (not owned; may be null).
    explicit material_preview_render_c(trace_c* log);
    // Ends a render still running and waits for the threads.
    ~material_preview_render_c();

    // Renders the material at its "preview" settings into target (size x
    // size RGB8). False, with nothing started and the state idle, while a
    // render runs, when the test room cannot be loaded or when no thread
    // can be started for the render: the failure is logged and
    // start_error() tells it. True with the state already starting.
    bool start(const material_c& edited, const char* editor_folder, img_c& target);
    // Asks for the stop on a thread of its own; nothing without a render.
    // When no thread can be started the failure is logged and a later call
    // asks again.
    void stop();
    int32_t state() const { return host.render_state.load(); }
    // The room the engine holds, -1 for none.
    int32_t loaded_room() const { return room_loaded; }
    lvx_scene_c* scene() { return engine ? &engine->scene() : nullptr; }
    // The text shown on the preview for a start that failed; empty after a
    // good start. GUI thread.
    const str_c& start_error() const { return start_failure; }
    // Waits for the threads of the last start and stop (tests).
    void wait_threads();

    material_preview_host_c host;
    // How the start and stop threads are started (tests make it fail).
    thread_handle_t (*start_thread)(thread_entry_t entry, void* argument) = create_thread;

private:
    bool load_room(const char* editor_folder, int32_t room);
    static uintptr_t run_start(void* preview);
    static uintptr_t run_stop(void* preview);

    trace_c* log;
    trace_null_c quiet;  // the engine's own lines are not shown
    std::unique_ptr<lvx_engine_c> engine;
    std::unique_ptr<material_c> copy;  // what the preview thread hands to the room
    int32_t room_loaded = -1;
    str_c start_failure;

    std::mutex engine_lock;  // start and stop of the engine one at a time
    std::mutex thread_lock;  // the stopper, asked for from worker 0 or the GUI
    thread_handle_t starter = nullptr, stopper = nullptr;
    std::atomic<bool> stop_asked{false};
};
