#pragma once
// The material editor: the window in which one material is edited. A tree
// of the material and its layers, the parameter panels of the selected
// section, a progressive preview render in a test room, a media pool and a
// browser of the material library, and thirteen commands on four toolbars.
// Three layouts: the modal dialog of the program (everything), a child
// window (library above a fixed work area, no preview) and a compact child
// (work area only).
//
// The preview renders on threads of its own (see material_preview_render.h);
// this window reads its state, progress, status line and pixels on a timer
// of the GUI thread, so every window and label changes on the GUI thread.

#include <cstdint>
#include <memory>

#include "foundation/str.h"
#include "render/editors/editor_panel.h"
#include "render/editors/layers_tree.h"
#include "render/editors/material_preview_render.h"
#include "render/editors/material_preview_window.h"
#include "render/editors/media_pool.h"
#include "ui/dialog.h"
#include "ui/pblock_panel.h"
#include "ui/progress.h"
#include "ui/static.h"
#include "ui/toolbar.h"

class material_c;
class layer_c;
class material_popup_c;

constexpr const char* MATERIAL_EDITOR_TITLE = "LUMIVEXON Material Editor";
constexpr int32_t MATERIAL_EDITOR_WIDTH = 510, MATERIAL_EDITOR_HEIGHT = 350;  // dialog units
// The modal editor's least client size in pixels, measured: the browser,
// the left column and gaps (8 + 240 + 8 + 240 + 8 + 8) and the narrowest
// right column in which a basic layer's buttons show whole (261); at that
// width the material's own section, between the type toolbar and the media
// pool, above the button strip, sets the height.
constexpr int32_t MATERIAL_EDITOR_LEAST_WIDTH = 773, MATERIAL_EDITOR_LEAST_HEIGHT = 551;
constexpr const char* MATERIAL_EDITOR_BUSY = "Cannot close while the preview render is in progress";
constexpr const char* MATERIAL_EDITOR_BAD_FILE = "The material file could not be loaded";
constexpr const char* MATERIAL_EDITOR_EXPANDED = "One or more bitmap local paths were expanded";
// Registry defaults of the library and of the test rooms.
constexpr const char* MATERIAL_LIBRARY_DEFAULT = "c:\\quorvane\\lumivexon\\materials\\";
constexpr const char* MATERIAL_ROOMS_DEFAULT = "c:\\quorvane\\lumivexon\\data\\editor\\";

enum MATERIAL_EDITOR_LAYOUT : int32_t { LAYOUT_MODAL = 0, LAYOUT_CHILD = 1, LAYOUT_COMPACT = 2 };

class material_editor_c : public win32_common_c, public pnotifier_c {
public:
    // No window yet; the library and test-room folders come from the
    // registry.
    // A test room that cannot be loaded is reported to log (may be null).
    explicit material_editor_c(material_c* edited, trace_c* log = nullptr);
    // Ends a preview still running, removes itself from the layers it
    // listens to and from the commands, and deletes the panels it built.
    ~material_editor_c() override;

    // A child window of parent in layout 1, or 2 when compact.
    bool create_window(HINSTANCE new_instance, HWND parent, bool compact);
    // The modal editor (layout 0) owned by parent; its result.
    int32_t run_modal(HINSTANCE new_instance, HWND parent);

    int32_t wm_initdialog() override;
    // The close guard: nothing closes while the preview renders.
    void wm_command(int32_t code, int32_t id) override;
    void wm_timer(uintptr_t id) override;
    void wm_destroy() override;
    // The modal editor keeps its least size.
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
    // A parameter of the shown layer changed: the tree follows.
    void notify(pblock_c* block, int32_t id) override;

    void enable_controls(bool on);
    void show_parameters(int32_t index, int32_t section);
    // The panels of the material and its layers go, and the shown layer no
    // longer reports here: before a layer is deleted or replaced.
    void release_panels();
    bool load_material(const char* path);
    str_c library_path(str_c* name = nullptr) const;
    // The preview settings back from the material: "Threads" := processors
    // (not in layout 2), the settings panel rebuilt, the preview shown.
    void refresh_preview_settings();

    void start_preview();
    void stop_preview();
    int32_t render_state() const { return preview.state(); }
    img_c& preview_image();
    material_preview_c& preview_window_in_use();
    // Shows the render's pixels, progress and status now (the timer does
    // this while the window exists).
    void poll_preview();

    material_c* material;  // borrowed
    int32_t layout = LAYOUT_MODAL;
    str_c library_folder, rooms_folder;

    win32_toolbar_c main_bar{40, 40, false}, type_bar{40, 40, false};
    win32_toolbar_c preview_bar{24, 24, false}, layer_bar{24, 24, false};
    editor_plain_c outer, body, work, preview_area, tree_area, browser_holder, left, right, parameters;
    lvx_media_pool_c pool;
    win32_static_c tree_caption, pool_caption;
    material_preview_c preview_view{false};
    win32_progress_c progress;
    win32_automation_c settings;
    lvx_layers_tree_c tree;
    materials_browser_c browser;
    material_preview_render_c preview;
    material_popup_c* popup = nullptr;
    // A popup render has filled the popup's frame since it opened.
    bool popup_rendered = false;

private:
    void layout_left_column();
    void layout_right_column();
    void build_toolbars();
    int32_t shown_state = RENDER_STATE_IDLE;
    uint32_t shown_develop = 0;
    layer_c* listened = nullptr;  // the layer whose changes reach notify
};
