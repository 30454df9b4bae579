/*
 * Implements the animation bar and its four frame commands. The commands are single instances for
 * the whole program, and their user_data points at the bar that last ran build_toolbar. Frame
 * changes come either from go_to or from a slider release in wm_hscroll. Both are guarded by
 * can_navigate, set the scene's frame, update the label and the thumb, and ask the application to
 * show the frame. The slider counts positions from 1 and the scene counts frames from 0, so every
 * crossing between them adds or subtracts one.
 */
#include "app/animbar.h"

#include <algorithm>
#include <commctrl.h>

#include "app/context.h"
#include "app/fixed_layout_win32.h"
#include "app/frame_label.h"
#include "app/lx.h"
#include "render/scene/scene.h"
#include "ui/cmd_ui.h"
#include "ui/layout_list.h"
#include "ui/wnd_calls.h"

namespace {

// The slider counts frames 1-based; its messages carry 16-bit positions.
constexpr int32_t max_slider_frames = 0xFFFF;

// A frame command holds one FRAME_SELECT value and acts on the bar bound through user_data.
class ui_frame_c : public cmd_ui_c {
public:
    explicit ui_frame_c(int32_t frame_selector) : selector(frame_selector) {}
    bool is_enabled() override { return bar() && bar()->can_navigate(); }
    void execute() override {
        // execute checks is_enabled again, so an invocation that arrives during a render, or when
        // no bar is bound, does nothing.
        if (is_enabled()) bar()->go_to(selector);
    }

private:
    // user_data is null until build_toolbar binds a bar and again after that bar's destructor
    // runs.
    lx_animbar_c* bar() const { return static_cast<lx_animbar_c*>(user_data); }
    int32_t selector;
};

ui_frame_c ui_first_frame(FRAME_SELECT_FIRST);
ui_frame_c ui_prev_frame(FRAME_SELECT_PREVIOUS);
ui_frame_c ui_next_frame(FRAME_SELECT_NEXT);
ui_frame_c ui_last_frame(FRAME_SELECT_LAST);

struct frame_command_face_t {
    cmd_ui_c* command;
    int32_t icon;
    const char* caption;
    const char* tooltip;
};

// The rows must stay in LX_FRAME_COMMAND order, because lx_frame_command indexes this array by the
// enum value.
const frame_command_face_t frame_faces[LX_FRAME_COMMAND_COUNT] = {
    {&ui_first_frame, 304, "First", "Go to first frame"},
    {&ui_prev_frame, 305, "Prev", "Go to prev frame"},
    {&ui_next_frame, 306, "Next", "Go to next frame"},
    {&ui_last_frame, 307, "Last", "Go to last frame"},
};

}  // namespace

// There is no range check: which must be one of the four commands, not LX_FRAME_COMMAND_COUNT.
cmd_ui_c& lx_frame_command(LX_FRAME_COMMAND which) { return *frame_faces[which].command; }

lx_animbar_c::lx_animbar_c(lx_c* app, lx_context_c* render_host) : application(app), host(render_host) {}

lx_animbar_c::~lx_animbar_c() {
    // Only commands still bound to this bar are cleared, so a bar that bound them later keeps its
    // binding.
    for (const frame_command_face_t& face : frame_faces)
        if (face.command->user_data == this) face.command->user_data = nullptr;
}

lvx_scene_c* lx_animbar_c::scene() const { return host ? host->scene() : nullptr; }

int32_t lx_animbar_c::frame_count() const {
    const lvx_scene_c* s = scene();
    // The count is never below 1, so the label and the slider range never see zero frames; a scene
    // with no frames shows as "1 of 1".
    return s ? std::max(s->frames.cnt(), 1) : 1;
}

bool lx_animbar_c::can_navigate() const {
    // The application may be null, as it is for a bar built without one; in that case only the
    // host's state and the frame count decide.
    return host && host->render_state() == RENDER_STATE_IDLE && !(application && application->busy()) && scene() &&
           scene()->frames.cnt() > 1;
}

bool lx_animbar_c::create_bar(HWND parent) {
    HINSTANCE instance = application ? application->instance : GetModuleHandleA(nullptr);
    if (!create(instance, parent, "", OZMSDK_WND_CHILD)) return false;
    slider.create(instance, hwnd, 0);
    label_column.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    if (application)
        toolbar.create_for_app(application, hwnd, WIN32_TOOLBAR_HORIZONTAL | WIN32_TOOLBAR_ICONS_ONLY);
    else
        toolbar.create(instance, hwnd, WIN32_TOOLBAR_HORIZONTAL | WIN32_TOOLBAR_ICONS_ONLY);

    // Row layout from left to right: the toolbar at 140 px, a 4 px gap, the slider stretching to
    // fill the rest, another 4 px gap, and the label column at 92 px.
    auto* row = new win32_hlist_c;
    lx_add_fixed_width(*row, toolbar.hwnd, 140);
    lx_add_fixed_width(*row, nullptr, 4);
    row->add(slider.hwnd, 0, 0, 0, 0, 1, 0, 0);
    lx_add_fixed_width(*row, nullptr, 4);
    lx_add_fixed_width(*row, label_column.hwnd, 92);
    attach(row);

    // The range is capped at max_slider_frames because positions travel in 16 bits; for example,
    // 20 frames give a range of 1 to 20. With a single frame the slider is disabled.
    const int32_t count = std::min(frame_count(), max_slider_frames);
    EnableWindow(slider.hwnd, count > 1);
    SendMessageA(slider.hwnd, TBM_SETRANGE, TRUE, MAKELPARAM(1, count));
    SendMessageA(slider.hwnd, TBM_SETPAGESIZE, 0, 1);

    // The label 15 px high, centred between two flexible gaps.
    label.create(instance, label_column.hwnd, "Frame 1 of 1", WIN32_STATIC_PLAIN | WIN32_STATIC_CENTER);
    auto* column = new win32_vlist_c;
    column->add(nullptr, 0, 0, 0, 0, 1, 0, 0);
    column->add(label.hwnd, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 15, 0, 0, 0);
    column->add(nullptr, 0, 0, 0, 0, 1, 0, 0);
    label_column.attach(column);
    win32_show(label.hwnd, 1);

    // Passing -1 shows the scene's current frame and moves the thumb to it, because the slider
    // only now has its range.
    refresh(-1);
    win32_show(slider.hwnd, 1);
    win32_show(toolbar.hwnd, 1);
    win32_show(label_column.hwnd, 1);
    return true;
}

void lx_animbar_c::build_toolbar() {
    for (const frame_command_face_t& face : frame_faces) {
        face.command->create(face.icon, face.caption, face.tooltip);
        face.command->user_data = this;
    }
    // The separators make the layout First | Prev, Next | Last.
    toolbar.add(&ui_first_frame);
    toolbar.add_separator();
    toolbar.add(&ui_prev_frame);
    toolbar.add(&ui_next_frame);
    toolbar.add_separator();
    toolbar.add(&ui_last_frame);
}

void lx_animbar_c::show_frame(int32_t frame) {
    // The frame is counted from 0 and the label counts from 1: frame 2 of 12 shows "Frame 3 of
    // 12".
    if (label.hwnd) win32_set_window_text(label.hwnd, lx_frame_label(frame, frame_count()).text);
}

void lx_animbar_c::move_slider_to_current() {
    const lvx_scene_c* s = scene();
    // Without a scene the thumb goes to position 1; a current frame of 6 puts it at position 7.
    // The clamp keeps the position inside the capped range.
    const int32_t current = s ? s->current_frame : 0;
    // Setting the position reports it back as a release on the same frame.
    if (slider.hwnd) SendMessageA(slider.hwnd, TBM_SETPOS, TRUE, std::clamp(current + 1, 1, max_slider_frames));
}

void lx_animbar_c::refresh(int32_t frame) {
    const lvx_scene_c* s = scene();
    // A negative argument means the scene's current frame. Only in that case does the thumb move;
    // a frame given explicitly changes the label alone.
    show_frame(frame >= 0 ? frame : s ? s->current_frame : 0);
    if (frame < 0) move_slider_to_current();
}

void lx_animbar_c::go_to(int32_t selector) {
    lvx_scene_c* s = scene();
    // can_navigate also refuses a render in progress, background work and single-frame scenes.
    if (!s || !can_navigate()) return;
    s->set_frame(selector);
    // The label shows current_frame as read back after set_frame has resolved the selector; for
    // example, Next on the last of 20 frames stays at 19.
    show_frame(s->current_frame);
    move_slider_to_current();
    if (application) application->show_current_frame();
}

void lx_animbar_c::wm_hscroll(HWND, int32_t request) {
    // Subtracting one turns the 1-based position into a frame index; p is negative only when the
    // position is 0, which lies outside the range.
    const int32_t p = int32_t(SendMessageA(slider.hwnd, TBM_GETPOS, 0, 0)) - 1;
    // The low word of the request carries the scroll code.
    const int32_t code = LOWORD(request);
    lvx_scene_c* s = scene();
    // A click beside the thumb moves it without a drag, and without a
    // release to follow: it counts as one.
    const bool released =
        code == TB_THUMBPOSITION || code == TB_ENDTRACK || (code == TB_THUMBTRACK && !slider.dragging);
    // The render thread reads the scene: its frame stays while one runs.
    if (released && s && p >= 0 && p != s->current_frame) {
        // When the frame may not change, refresh(-1) snaps the thumb and the label back to the
        // scene's frame. Returning here skips the label update to the released position.
        if (!can_navigate()) {
            refresh(-1);
            return;
        }
        s->set_frame(p);
        if (application) application->show_current_frame();
    }
    // The label follows the thumb even when the scene does not move, for example while dragging
    // toward "Frame 5 of 5" with the scene still on frame 0.
    show_frame(p >= 0 ? p : s ? s->current_frame : 0);
    if (p < 0) move_slider_to_current();
}
