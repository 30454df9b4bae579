#pragma once
// The program's one document: the loaded scene with its render engine, the
// render that the frame-buffer host carries out for it, and the queue
// through which the GUI thread hands work to the 3D viewport's engine
// thread.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "app/document.h"
#include "foundation/str.h"

class lvx_engine_c;
class lx_context_c;
class lx_scene_read_c;
class progress_c;
class trace_c;

// A scene read apart from any document (lx_doc_c::read_scene), owned by
// whoever holds it until a document takes it.
struct lx_scene_read_free_t {
    void operator()(lx_scene_read_c* read) const;
};
using lx_scene_read_t = std::unique_ptr<lx_scene_read_c, lx_scene_read_free_t>;

// A save of the document's scene under way (lx_doc_c::begin_save), owned by
// whoever holds it until the document ends it.
class lx_scene_write_c;
struct lx_scene_write_free_t {
    void operator()(lx_scene_write_c* write) const;
};
using lx_scene_write_t = std::unique_ptr<lx_scene_write_c, lx_scene_write_free_t>;

// Work queued for the thread that drains the document's queue.
class win32_action_c {
public:
    virtual ~win32_action_c() = default;
    // The action's name for the user, cut to the buffer.
    virtual void get_name(char* out, int32_t size) const = 0;
    virtual void execute() = 0;
};

class lx_action_c : public win32_action_c {};

class lx_doc_c : public win32_doc_c {
public:
    // The host renders the document's scene and writes the render log; both
    // may be null (no render). Not owned; the host outlives the document.
    lx_doc_c(win32_doc_frame_c* frame, lx_context_c* host, trace_c* log);
    // Ends a render still running, then closes.
    ~lx_doc_c() override;

    // The program's document keeps no snapshots.
    void restore(const win32_snapshot_c&) override {}
    std::unique_ptr<win32_snapshot_c> snapshot() override { return nullptr; }
    // Drops the engine with its scene and every queued action unrun, after
    // before_close has let every other reader of the scene go. A render
    // still running is ended first (end_render).
    void close() override;
    // A render still running is stopped (its outputs written) and waited
    // for, however long it takes; past close_wait_ms the log says so. The
    // scene stays.
    void end_render();
    // A new engine with the file's scene; a failed load keeps no scene and
    // clears scene_loaded. The load's lines go to the log once it is over;
    // a failed load's errors do not: its message (the file and
    // load_problem) is their one report. read_scene then take_scene.
    bool load(const char* path) override;
    // load's reading, on any thread: it touches nothing of a document, so
    // the window's thread may go on meanwhile. Progress counts the bytes of
    // the geometry read.
    static lx_scene_read_t read_scene(const char* path, progress_c* progress);
    // The rest of load, on the document's thread: what was read becomes the
    // document's scene. The result is load's.
    bool take_scene(const char* path, lx_scene_read_t read);
    // False without a loaded scene: a partly read one is never written.
    // The save's errors go to the log; the first is save_problem. The text
    // alone when the scene's companion files beside path still fit it (a
    // save under the scene's own name); else the geometry too, after which
    // the scene reads it from there (a save as another file).
    // begin_save, write_scene, then end_save.
    bool save(const char* path) override;
    // save's text, on the document's thread; null without a loaded scene,
    // or while another save of it is under way (save_problem says so).
    lx_scene_write_t begin_save(const char* path);
    // The rest of the save, on any thread, while nothing changes the
    // scene's frames: the geometry (progress counts its objects), then the
    // files put in place. True when the scene was saved.
    static bool write_scene(lx_scene_write_c& write, progress_c* progress);
    // On the document's thread, once write_scene has run (or for a null
    // save): the save's lines to the log; the result is save's.
    bool end_save(lx_scene_write_t write);
    bool browse_open(str_c& out) override;
    // The first error the last load logged, without the scene's own path
    // before a line number ("line 12: ...").
    str_c load_problem() const override { return problem; }
    str_c save_problem() const override { return save_failure; }

    // Starts a render of the current frame on a thread of the host's;
    // restart first rebuilds the frame sequence. Returns at once; false
    // without a loaded scene or a host, while a render runs, or when the
    // frame's geometry cannot be read (an error in the log).
    bool start_render(bool restart);
    // Starts a render that adds to the host's frame buffer (the Resume
    // command): it goes on with the frame whose samples the buffer holds
    // (the current frame when the host cannot tell or the scene has no such
    // frame), then with the frames of the sequence after it. False as
    // start_render.
    bool resume_render();
    // Ends the render on a thread of the host's: abort for the Stop
    // command, else a finished render. Returns at once.
    void start_flush(bool abort);

    // The queue owns the action from here.
    void queue_action(std::unique_ptr<lx_action_c> action);
    // Runs (or with false only drops) every queued action in order, on the
    // calling thread, holding the queue for the whole drain.
    void run_actions(bool execute);
    int32_t queued_actions();

    // The state the host last reported: 0 idle, above 0 rendering, below 0
    // starting or ending.
    int32_t render_state() const;
    bool idle() const { return render_state() == 0; }

    // Run first by close, on the closing thread: the 3D viewport's engine
    // thread reads the scene and must end before the scene goes.
    std::function<void()> before_close;
    // Run by load before the file is read: the program says what it does.
    std::function<void()> before_load;
    // Run by a load that fails, before the message that says so: the
    // program shows the render log, where the message goes too.
    std::function<void()> after_failed_load;
    // For tests: run on the saving thread after each file of a save is on
    // the disk and after each is moved in place.
    std::function<void()> after_save_step;

    // For a reader on another thread that cannot let the scene go (an
    // engine thread that did not stop): the next close leaves the engine,
    // with its scene, allocated for good rather than free it under that
    // reader.
    void leave_engine_at_close() { engine_left = true; }

    // How long closing waits for a stopped render before it says so.
    int32_t close_wait_ms = 120000;
    bool scene_loaded() const { return loaded; }
    lvx_engine_c* engine() { return render_engine.get(); }

private:
    void drop_actions();
    // False, and why in the log without a scene, unless a render may start.
    bool may_start();
    bool start_current_frame();

    lx_context_c* host;
    trace_c* log;
    bool loaded = false;
    str_c problem;       // load_problem's
    str_c save_failure;  // save_problem's
    bool engine_left = false;
    bool saving = false;  // from begin_save to end_save
    // Recursive: an action may queue another while the queue is drained.
    std::recursive_mutex queue_mutex;
    std::deque<std::unique_ptr<lx_action_c>> actions;
    std::unique_ptr<lvx_engine_c> render_engine;
};
