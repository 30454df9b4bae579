#include "app/doc.h"

#include <cstdarg>
#include <cstring>
#include <utility>
#include <vector>

#include "app/context.h"
#include "foundation/trace.h"
#include "render/engine/engine.h"
#include "render/scene/scene.h"
#include "render/scene/scene_save.h"

namespace {

str_c formatted(const char* format, va_list args) {
    str_c text;
    text.vprintf(format, args);
    return text;
}

}  // namespace

// Keeps a load's (or a save's) lines, errors and warnings in order
// (progress goes as lines: a load shows none), and its first error, for
// the log after the load: a load that fails is told once, by its message,
// which names the file and gives the first error as the reason; its other
// lines still go to the log. Held by the reads and saves of doc.h.
class lx_doc_lines_c : public trace_c {
public:
    LVX_PRINTF_FORMAT(2, 3) void error(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        str_c text = formatted(format, args);
        va_end(args);
        if (first.empty()) first = text;
        ++error_count;
        kept.push_back({kind_t::error, std::move(text)});
    }
    LVX_PRINTF_FORMAT(2, 3) void warning(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        str_c text = formatted(format, args);
        va_end(args);
        ++warning_count;
        kept.push_back({kind_t::warning, std::move(text)});
    }
    // Everything kept, to log, but the errors when the load failed.
    void pass_on(trace_c& log, bool loaded) const {
        for (const auto& [kind, text] : kept) {
            if (kind == kind_t::error && loaded) log.error("%s", text.c_str());
            if (kind == kind_t::warning) log.warning("%s", text.c_str());
            if (kind == kind_t::line) log.printf("%s", text.c_str());
        }
    }

    str_c first;

protected:
    void line(const char* text) override { kept.push_back({kind_t::line, str_c("%s", text)}); }

private:
    enum class kind_t { line, warning, error };
    std::vector<std::pair<kind_t, str_c>> kept;
};

namespace {

// An error located in the scene file itself says only where in it: the
// file is named beside it.
str_c without_own_path(const str_c& error, const char* path) {
    const size_t n = std::strlen(path);
    if (n && std::strncmp(error.c_str(), path, n) == 0 && std::strncmp(error.c_str() + n, ", line ", 7) == 0)
        return str_c("%s", error.c_str() + n + 2);
    return error;
}

}  // namespace

// A scene read apart from any document, with the load's lines.
class lx_scene_read_c {
public:
    std::unique_ptr<lvx_engine_c> engine = std::make_unique<lvx_engine_c>();
    lx_doc_lines_c lines;
    bool loaded = false;
};

// A save of the document's scene, with its lines; a save as another file
// moves the scene's geometry there.
class lx_scene_write_c {
public:
    lx_scene_write_c(lvx_scene_c& scene, const char* path, SAVE_GEOMETRY mode)
        : save(scene, path, mode, &lines, true) {}
    lx_doc_lines_c lines;
    lvx_scene_save_c save;
    bool saved = false;
};

lx_doc_c::lx_doc_c(win32_doc_frame_c* doc_frame, lx_context_c* render_host, trace_c* render_log)
    : win32_doc_c(doc_frame), host(render_host), log(render_log) {}

lx_doc_c::~lx_doc_c() { close(); }

void lx_doc_c::close() {
    if (before_close) before_close();
    if (host) {
        // The engine must not go while workers, a start or a stop still use
        // it.
        end_render();
        host->attach(nullptr, nullptr, log);
    }
    // Left on purpose: its reader may still read it.
    if (engine_left) (void)render_engine.release();
    engine_left = false;
    render_engine.reset();
    loaded = false;
    drop_actions();
}

void lx_doc_c::end_render() {
    if (!host) return;
    // A start may still be queued with the host: the stop comes after it.
    if (render_engine) host->stop_render(true);
    if (!host->wait_until_idle(close_wait_ms)) {
        if (log) log->warning("the render has not ended %d ms after the stop; waiting for it", close_wait_ms);
        while (!host->wait_until_idle(close_wait_ms)) continue;
    }
}

bool lx_doc_c::load(const char* path) {
    if (before_load) before_load();
    return take_scene(path, read_scene(path, nullptr));
}

void lx_scene_read_free_t::operator()(lx_scene_read_c* read) const { delete read; }

lx_scene_read_t lx_doc_c::read_scene(const char* path, progress_c* progress) {
    lx_scene_read_t read(new lx_scene_read_c);
    read->loaded = read->engine->scene().load(path, &read->lines, progress);
    return read;
}

bool lx_doc_c::take_scene(const char* path, lx_scene_read_t read) {
    // open closes first, so there is no engine to free.
    loaded = read && read->loaded;
    problem = loaded || !read ? str_c() : without_own_path(read->lines.first, path);
    if (log && read) read->lines.pass_on(*log, loaded);
    // A scene read in part is nobody's: nothing can render or save it.
    if (loaded) render_engine = std::move(read->engine);
    if (host) host->attach(render_engine.get(), loaded ? path : nullptr, log);
    if (!loaded && after_failed_load) after_failed_load();
    return loaded;
}

bool lx_doc_c::save(const char* path) {
    lx_scene_write_t write = begin_save(path);
    if (write) write_scene(*write, nullptr);
    return end_save(std::move(write));
}

void lx_scene_write_free_t::operator()(lx_scene_write_c* write) const { delete write; }

lx_scene_write_t lx_doc_c::begin_save(const char* path) {
    if (!render_engine || !loaded) {
        save_failure.set("there is no scene to save");
        return nullptr;
    }
    // Two saves would move each other's files.
    if (saving) {
        save_failure.set("the scene is already being saved");
        return nullptr;
    }
    lx_scene_write_t write(new lx_scene_write_c(render_engine->scene(), path, SAVE_GEOMETRY_NEEDED));
    write->save.after_step = after_save_step;
    saving = true;
    return write;
}

bool lx_doc_c::write_scene(lx_scene_write_c& write, progress_c* progress) {
    write.saved = write.save.finish(progress);
    return write.saved;
}

bool lx_doc_c::end_save(lx_scene_write_t write) {
    if (!write) return false;  // begin_save has said why
    saving = false;
    save_failure = write->saved ? str_c() : write->lines.first;
    if (log) write->lines.pass_on(*log, true);
    return write->saved;
}

bool lx_doc_c::browse_open(str_c& out) {
    return frame && frame->doc_file_dialog(out, "LUMIVEXON scene (*.lvx)\0*.lvx\0", "lvx", false);
}

bool lx_doc_c::start_render(bool restart) {
    if (!may_start()) return false;
    if (restart) render_engine->scene().build_sequence(log);
    return start_current_frame();
}

bool lx_doc_c::resume_render() {
    if (!may_start()) return false;
    // The frame buffer is added to: it must go on with the frame whose
    // samples it holds, whichever the sequence or the animation bar shows.
    lvx_scene_c& scene = render_engine->scene();
    const int32_t held = host->held_frame();
    scene.resume_sequence(held >= 0 && held < scene.frames.cnt() ? held : scene.current_frame, log);
    return start_current_frame();
}

bool lx_doc_c::may_start() {
    // Without a scene the refusal says why in the render log (no render
    // thread writes it then).
    if (!render_engine || !loaded || !host) {
        if (log) log->error("The render cannot start: no scene is loaded");
        return false;
    }
    // Not while a render runs, nor while one is still queued with the host.
    return host->wait_until_idle(0);
}

bool lx_doc_c::start_current_frame() {
    if (!render_engine->scene().current_frame_ready(log)) return false;
    host->start_render();
    return true;
}

void lx_doc_c::start_flush(bool abort) {
    if (host && render_engine) host->stop_render(abort);
}

void lx_doc_c::queue_action(std::unique_ptr<lx_action_c> action) {
    if (!action) return;
    std::lock_guard<std::recursive_mutex> lock(queue_mutex);
    actions.push_back(std::move(action));
}

void lx_doc_c::run_actions(bool execute) {
    std::lock_guard<std::recursive_mutex> lock(queue_mutex);
    // Taken off the queue before it runs: what it queues itself comes after.
    while (!actions.empty()) {
        std::unique_ptr<lx_action_c> action = std::move(actions.front());
        actions.pop_front();
        if (execute) action->execute();
    }
}

int32_t lx_doc_c::queued_actions() {
    std::lock_guard<std::recursive_mutex> lock(queue_mutex);
    return static_cast<int32_t>(actions.size());
}

void lx_doc_c::drop_actions() { run_actions(false); }

int32_t lx_doc_c::render_state() const { return host ? host->render_state() : RENDER_STATE_IDLE; }
