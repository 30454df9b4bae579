/*
 * Owns a trace_modal_c window logger, created in the constructor and deleted in the destructor,
 * and forwards each trace call to it. Every call except reset() runs under sdk_guarded, and a null
 * text is passed on as an empty string.
 */
#include "ozmsdk_trace.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_module.h"
#include "ui/trace_modal.h"

// The client's texts reach the window's logger as arguments of "%s", never
// as formats.

namespace {

trace_modal_c& window_log(void* modal) { return *static_cast<trace_modal_c*>(modal); }

}  // namespace

ozmsdk_trace_modal_c::ozmsdk_trace_modal_c() : modal(new trace_modal_c) {}

ozmsdk_trace_modal_c::~ozmsdk_trace_modal_c() { delete &window_log(modal); }

int ozmsdk_trace_modal_c::modal_in(HINSTANCE instance, HWND parent, const char* title, int width, int height) {
    // -1 is the fallback result. A null instance falls back to sdk_instance(), a null title
    // becomes "", and the window always gets the caption style.
    return sdk_guarded(-1, [&] {
        return int(window_log(modal).modal(instance ? instance : sdk_instance(), parent, title ? title : "", width,
                                           height, OZMSDK_DLG_STYLE_CAPTION));
    });
}

// reset() calls the logger directly, outside sdk_guarded.
void ozmsdk_trace_modal_c::reset() { window_log(modal).reset(); }

void ozmsdk_trace_modal_c::printf(const char* text) {
    sdk_guarded([&] { window_log(modal).printf("%s", text ? text : ""); });
}

void ozmsdk_trace_modal_c::warning(const char* text) {
    sdk_guarded([&] { window_log(modal).warning("%s", text ? text : ""); });
}

void ozmsdk_trace_modal_c::error(const char* text) {
    sdk_guarded([&] { window_log(modal).error("%s", text ? text : ""); });
}

void ozmsdk_trace_modal_c::start(int total_steps, const char* text) {
    sdk_guarded([&] { window_log(modal).start(total_steps, "%s", text ? text : ""); });
}

void ozmsdk_trace_modal_c::step() {
    sdk_guarded([&] { window_log(modal).step(); });
}

void ozmsdk_trace_modal_c::end(const char* text) {
    sdk_guarded([&] { window_log(modal).end("%s", text ? text : ""); });
}

void ozmsdk_trace_modal_c::done() {
    sdk_guarded([&] { window_log(modal).done(); });
}
