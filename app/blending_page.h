#pragma once
// The Blending page: the light-layer blending of the scene's tonemapping
// (the ten layer blocks and the master block of the blending set) in
// panels, a preview of the blend on the host's blending image, and a
// 1000-frame timeline of keyframes. Editing at a frame with a keyframe
// stores the state into it; moving on the timeline evaluates the keyframes.
// The toolbar imports and exports tonemapping configurations, saves images
// of the keyframes or of the whole animation, makes and removes keyframes
// and switches every layer on or off. Windows only, GUI thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "app/context_bmp.h"
#include "app/page.h"
#include "app/timeline.h"
#include "render/frame/tonemap_keyframe.h"
#include "ui/pblock/pnotifier.h"
#include "ui/pblock_panel.h"

class cmd_ui_c;
class lx_blending_page_c;
class lx_context_c;
class tonemap_c;

// Moving on the timeline evaluates the keyframes there.
class lx_blending_timeline_c : public win32_timeline_c {
public:
    explicit lx_blending_timeline_c(lx_blending_page_c* owner) : page(owner) {}
    void frame_changed(int32_t frame) override;

private:
    lx_blending_page_c* page;
};

enum LX_BLENDING_COMMAND : int32_t {
    LX_CMD_IMPORT_TONEMAP,
    LX_CMD_EXPORT_TONEMAP,
    LX_CMD_SAVE_KEYFRAMES,
    LX_CMD_SAVE_ANIMATION,
    LX_CMD_NEW_KEYFRAME,
    LX_CMD_DEL_KEYFRAME,
    LX_CMD_DEL_KEYFRAMES,
    LX_CMD_LB_MUTE,
    LX_CMD_LB_ALL,
    LX_BLENDING_COMMAND_COUNT,
};

// The command's single instance, acting on the page that last bound it.
cmd_ui_c& lx_blending_command(LX_BLENDING_COMMAND which);

// The texts the commands show.
inline constexpr const char* LX_ASK_REMOVE_KEYFRAME = "Do you really want to remove the selected keyframe?";
inline constexpr const char* LX_ASK_REMOVE_KEYFRAMES = "Do you really want to remove all the keyframes?";
inline constexpr const char* LX_ASK_LONG_PROCESS = "This process may take a long while. Do you want to proceed?";
inline constexpr const char* LX_ASK_OVERWRITE_TONEMAP =
    "Do you really want to overwrite the current tonemapping configuration?";
inline constexpr const char* LX_TONEMAP_NOT_EXPORTED = "The tonemapping configuration could not be exported";
inline constexpr const char* LX_TONEMAP_NOT_IMPORTED = "The tonemapping configuration could not be imported";

// How the commands ask and tell (a message box over the main window, or
// over the page without the application); tests put a recorder here.
struct lx_blending_prompt_t {
    int32_t (*ask)(lx_blending_page_c& page, const char* text, int32_t style);
};
lx_blending_prompt_t& lx_blending_prompt();

class lx_blending_page_c : public lx_page_c, public pnotifier_c {
public:
    // The host is the application's.
    explicit lx_blending_page_c(lx_c* app);
    // A page on a host of the caller's, without the application (null).
    lx_blending_page_c(lx_c* app, lx_context_c* host);
    // The commands and the blocks let go of the page.
    ~lx_blending_page_c() override;

    const char* name() const override { return " Blending "; }
    void build_toolbar() override;
    // The timeline and the master panel with the preview above, the ten
    // layer panels in two columns below; the timeline shows the scene's
    // keyframes.
    void layout(win32_layout_c& vertical) override;

    // The panels show the current state's blocks again.
    void bind_panels();
    // After a save of the blend: the blending state of the last image saved
    // (in sets, the save's own copy) becomes the current state and the main
    // set equals the blending set, as the save left them; the panels write
    // only the values that changed, and the host's develop takes the sets.
    void take_saved_blend(const tonemap_c& sets);
    // The timeline's keys anew from the scene's keyframe list.
    void refill_timeline();
    // The keyframes evaluated at the frame into the current state, shown.
    void go_to_frame(int32_t frame);
    // The current state stored into a keyframe at the current frame, made
    // when missing; its thumbnail follows once the host has developed the
    // blend (take_thumbnails).
    void store_keyframe();
    // The thumbnails the host developed for keyframes go into them.
    void take_thumbnails();
    // Keyframes whose thumbnails are due (tonemap_keyframe_c::thumbnail_due)
    // get theirs developed from the frame as it is, once each; a thumbnail
    // that comes back from a frame without samples is due again. The
    // program asks whenever a render, a load or a frame's making has ended.
    void develop_due_thumbnails();
    // Every layer of the current state on or off; a keyframe at the
    // current frame follows.
    void switch_layers(bool on);

    // A change of a layer's or the master's value: the blend is developed
    // again and a keyframe at the current frame takes the state; a new
    // label goes into every keyframe.
    using lx_page_c::notify;
    void notify(pblock_c* block, int32_t id) override;

    int32_t current_frame() const { return timeline.current_frame; }
    lx_context_c* render_host() const { return host; }
    tonemap_c* tonemap() const;

    // Declared before the windows that sit in them.
    win32_wnd_c upper_row;
    win32_wnd_c upper_right;
    win32_wnd_c lower_row;
    win32_wnd_c left_column;
    win32_wnd_c right_column;
    lx_context_bmp_c preview{nullptr, true};
    lx_blending_timeline_c timeline{this};
    win32_automation_c master_panel;
    win32_automation_c layer_panels[tonemap_layer_count];

private:
    // The blending set's master block, then its ten layer blocks, as the
    // panels show them; none without a host.
    std::vector<pblock_c*> blocks() const;
    // Makes the change, then writes the controls of the values of the
    // eleven blocks that it changed.
    void show_changes(const std::function<void()>& change);
    // Makes the page the listener of every value of the eleven blocks, or
    // (null) takes it away where it is the listener.
    void listen_to_blocks(pnotifier_c* listener);

    lx_context_c* host;
};
