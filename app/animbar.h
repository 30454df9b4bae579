#pragma once
// The animation bar along the bottom of the Context page in the full
// program: which frame of the scene's animation is current ("Frame 3 of
// 20"), a slider over the frames and the First, Prev, Next and Last
// commands. Moving to a frame makes it the scene's current frame, which
// the pages show and the next render renders. Windows only, GUI thread.

#include <cstdint>

#include "ui/slider.h"
#include "ui/static.h"
#include "ui/toolbar.h"
#include "ui/wnd.h"

class cmd_ui_c;
class lx_c;
class lx_context_c;
class lvx_scene_c;

enum LX_FRAME_COMMAND : int32_t {
    LX_CMD_FIRST_FRAME,
    LX_CMD_PREV_FRAME,
    LX_CMD_NEXT_FRAME,
    LX_CMD_LAST_FRAME,
    LX_FRAME_COMMAND_COUNT,
};

// The frame commands act on the bar that last built its toolbar; they are
// enabled while no render runs and the scene has more than one frame.
cmd_ui_c& lx_frame_command(LX_FRAME_COMMAND which);

class lx_animbar_c : public win32_wnd_c {
public:
    // The host's scene is the one navigated; the host's render state
    // decides whether the frame may change.
    lx_animbar_c(lx_c* app, lx_context_c* host);
    // The frame commands act on no bar from now on.
    ~lx_animbar_c() override;

    // The bar inside the parent: toolbar, slider over the scene's frames
    // (enabled only with more than one), label; shows the current frame.
    bool create_bar(HWND parent);
    // Gives the frame commands their faces and adds them to the bar's
    // toolbar: First | Prev, Next | Last.
    void build_toolbar();
    // The label shows the frame (0-based), or the scene's current frame
    // when it is negative, which also moves the slider there.
    void refresh(int32_t frame);
    // Makes the selected frame (an index or a FRAME_SELECT) current and
    // shows it. Nothing while a render runs.
    void go_to(int32_t selector);

    // While the thumb is dragged the label follows it; the scene changes
    // frame only when the thumb is released, and not while a render runs.
    void wm_hscroll(HWND control, int32_t request) override;

    // Whether the frame may change now: idle, no work in the background
    // (a save reads the frames), and more than one frame.
    bool can_navigate() const;
    lvx_scene_c* scene() const;
    int32_t frame_count() const;

    lx_c* application;
    lx_context_c* host;
    win32_toolbar_c toolbar{24, 24, false};
    win32_slider_c slider;
    win32_wnd_c label_column;
    win32_static_c label;

private:
    void show_frame(int32_t frame);
    void move_slider_to_current();
};
