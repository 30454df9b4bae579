/*
 * Keeps a per-thread stack of logs linked through outer; note appends only to the newest one.
 */
#include "ui/gdi_text_log.h"

namespace {

thread_local gdi_text_log_c* current_log = nullptr;

}  // namespace

gdi_text_log_c::gdi_text_log_c() : outer(current_log) { current_log = this; }

// Restores the enclosing log, so logs must end in reverse order of their creation, on the same
// thread.
gdi_text_log_c::~gdi_text_log_c() { current_log = outer; }

std::vector<gdi_text_log_c::drawn_t> gdi_text_log_c::drawn_into(HWND window) const {
    std::vector<drawn_t> found;
    for (const drawn_t& text : drawn)
        if (text.window == window) found.push_back(text);
    return found;
}

void gdi_text_log_c::note(HDC dc, const char* text) {
    if (!current_log) return;
    current_log->drawn.push_back({WindowFromDC(dc), text, static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT))});
}
