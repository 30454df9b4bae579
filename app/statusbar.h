#pragma once
// The main window's status bar: the running render's time, passes, samples
// and efficiency, the program's title and two progress bars, the first of
// which is the render log's. Windows only, GUI thread.

#include <cstdint>

#include "foundation/str.h"
#include "render/engine/render_stats.h"
#include "ui/progress.h"
#include "ui/static.h"
#include "ui/wnd.h"

// The first text before any render: ready, while a scene loads, after one
// that could not be loaded; and after a render that found its pass limit
// reached before it added a sample.
inline constexpr const char* LX_STATUS_READY = "Ready!";
inline constexpr const char* LX_STATUS_LOADING = "Loading the scene...";
inline constexpr const char* LX_STATUS_LOAD_FAILED = "The scene could not be loaded";
inline constexpr const char* LX_STATUS_PASS_LIMIT = "Max passes reached";
// In place of the title while a render has an output it could not write,
// followed by why the first could not be (the render log says which file
// and why).
inline constexpr const char* LX_STATUS_OUTPUT_FAILED = "Output not written";
// What background work says it does, followed by how far it has come.
inline constexpr const char* LX_STATUS_SAVING_DSI = "Saving the frame buffer...";
inline constexpr const char* LX_STATUS_LOADING_DSI = "Loading the frame buffer...";
inline constexpr const char* LX_STATUS_SAVING_SCENE = "Saving the scene...";
inline constexpr const char* LX_STATUS_SAVING_IMAGE = "Saving the image...";
// In place of the title while a close waits for background work: what a
// close again does (cancel the work; once cancelled, quit without it).
inline constexpr const char* LX_STATUS_CLOSE_CANCELS = "Close again to cancel";
inline constexpr const char* LX_STATUS_CLOSE_QUITS = "Cancelling: close to quit";
// ... while a close waits for the scene's save, which is not cancelled.
inline constexpr const char* LX_STATUS_CLOSE_AFTER_SAVE = "Closing after the save";

class lx_statusbar_c : public win32_wnd_c {
public:
    // Texts in order: render time, passes, samples, efficiency, title.
    enum text_slot : int32_t { TEXT_TIME, TEXT_PASSES, TEXT_SAMPLES, TEXT_EFFICIENCY, TEXT_TITLE, TEXT_COUNT };

    // The bar, its five texts with their first words and the two bars
    // (range 100), laid out and shown; false when a window cannot be made.
    // Each text is wide enough for its words and figures in the theme's
    // font.
    bool create(HINSTANCE instance, HWND parent);
    // The figures of the running render replace the first four texts; the
    // bars take the positions (clamped to 0..100).
    void show_stats(const render_stats_t& stats, uint64_t samples, int32_t first_bar, int32_t second_bar);
    // The first text says what the program does or did (LX_STATUS_...)
    // until a render's figures replace it.
    void show_note(const char* text);
    // The title text says LX_STATUS_OUTPUT_FAILED and the reason, its slot
    // as wide as that takes, or the title again.
    void show_output_failed(bool failed, const char* reason = "");
    // The title text says what a close again does (LX_STATUS_CLOSE_...).
    void show_close(const char* text);
    // The first text as it stands.
    str_c note() const;
    // The title text as it stands.
    str_c title() const;

    win32_progress_c progress[2];
    win32_static_c texts[TEXT_COUNT];

private:
    // The row of texts and bars, each text as wide as its first words or
    // figures and the title's as its current text.
    void lay_out(const char* title);
};
