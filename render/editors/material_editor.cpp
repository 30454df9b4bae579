/*
 * Builds and runs the material editor window in one of three layouts. The constructor reads the
 * library and test-room folders and routes the tree's selection and the browser's open action back
 * into this object. wm_initdialog nests list layouts of child windows, shaped by the layout that
 * create_window or run_modal set before it, attaches the shared commands and starts a poll timer.
 * Choosing a tree section rebuilds the parameter panels through show_parameters, which first drops
 * the previous panels and layer listener. wm_timer drives poll_preview, which pushes the render's
 * state, pixels and progress into the controls only when they changed.
 */
#include "render/editors/material_editor.h"

#include <algorithm>
#include <initializer_list>

#include "render/editors/material_editor_commands.h"
#include "render/editors/material_library.h"
#include "render/editors/material_popup.h"
#include "render/editors/material_preview_threads.h"
#include "render/material/layer.h"
#include "render/material/material.h"
#include "ui/app.h"
#include "ui/layout_list.h"
#include "ui/least_size.h"
#include "ui/pblock/pchange.h"
#include "ui/pblocky_panel.h"
#include "ui/registry.h"
#include "ui/wnd_calls.h"

namespace {

// Registry key under which the recent library and test-room paths are read.
constexpr const char* registry_key = "Quorvane.LVX";
constexpr uint32_t poll_ms = 100;

// Reads the last path stored for section, or fallback when none is stored, then copies it out of
// the stack buffer into the returned str_c.
str_c recent_path(const char* section, const char* fallback) {
    char text[WIN32_REG_TEXT_SIZE];
    win32_reg_get_recent_path(registry_key, section, text, fallback, -1);
    return str_c("%s", text);
}

}  // namespace

// The preview renderer gets the log; the tree and browser callbacks capture this, so they call
// back into this editor for as long as it exists.
material_editor_c::material_editor_c(material_c* edited, trace_c* log)
    : material(edited),
      library_folder(recent_path("materials", MATERIAL_LIBRARY_DEFAULT)),
      rooms_folder(recent_path("editor", MATERIAL_ROOMS_DEFAULT)),
      preview(log) {
    tree.material = edited;
    tree.on_select = [this](int32_t index, int32_t section) { show_parameters(index, section); };
    browser.open = [this](const char* path) { load_material(path); };
}

// Teardown order: the stop flag is raised first, a non-idle render is stopped and its threads
// joined, and only then do the shared commands drop this editor and the panels go.
material_editor_c::~material_editor_c() {
    preview.host.stop.store(true);
    if (render_state() != RENDER_STATE_IDLE) preview.stop();
    preview.wait_threads();
    material_commands_detach(this);
    release_panels();
}

// layout is set before create because wm_initdialog reads it; in the child path wm_initdialog is
// called directly here after create succeeds.
bool material_editor_c::create_window(HINSTANCE new_instance, HWND parent, bool compact) {
    instance = new_instance;
    layout = compact ? LAYOUT_COMPACT : LAYOUT_CHILD;
    if (!create(new_instance, parent, "", OZMSDK_WND_CHILD)) return false;
    wm_initdialog();
    win32_show(hwnd, 1);
    return true;
}

// The layout must be modal before modal() builds the window, since wm_initdialog branches on it.
int32_t material_editor_c::run_modal(HINSTANCE new_instance, HWND parent) {
    layout = LAYOUT_MODAL;
    return modal(new_instance, parent, MATERIAL_EDITOR_TITLE, MATERIAL_EDITOR_WIDTH, MATERIAL_EDITOR_HEIGHT,
                 OZMSDK_DLG_STYLE_FIXED);
}

LRESULT material_editor_c::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
    // Only the modal layout holds a least size: when win32_keep_least_size handles the message it
    // is consumed here, otherwise the base class handles it.
    if (layout == LAYOUT_MODAL &&
        win32_keep_least_size(hwnd, message, lparam, MATERIAL_EDITOR_LEAST_WIDTH, MATERIAL_EDITOR_LEAST_HEIGHT))
        return 0;
    return win32_common_c::on_message(message, wparam, lparam);
}

// Builds the window nesting: outer holds a column with body (and, when modal, a 32-pixel button
// strip between gaps of 20); body holds the browser and the work area; work holds the left and
// right columns.
int32_t material_editor_c::wm_initdialog() {
    const bool modal_layout = layout == LAYOUT_MODAL;
    outer.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    auto* whole = new win32_hlist_c;
    layout_fill(whole, outer.hwnd);
    attach(whole);

    body.create(instance, outer.hwnd, "", OZMSDK_WND_CHILD);
    auto* column = new win32_vlist_c;
    if (modal_layout) {
        strip.create(instance, outer.hwnd, "", OZMSDK_WND_CHILD);
        layout_fixed(column, nullptr, 4);
        layout_fill(column, body.hwnd);
        layout_fixed(column, nullptr, 20);
        layout_fixed(column, strip.hwnd, 32);
        layout_fixed(column, nullptr, 20);
    } else {
        layout_fill(column, body.hwnd);
    }
    outer.attach(column);

    work.create(instance, body.hwnd, "", OZMSDK_WND_CHILD);
    // The compact layout has no library browser, so browser and browser_holder get no window
    // there.
    if (layout != LAYOUT_COMPACT) {
        browser_holder.create(instance, body.hwnd, "", OZMSDK_WND_CHILD);
        browser.create(instance, browser_holder.hwnd, library_folder.c_str());
        auto* holder = new win32_vlist_c;
        if (modal_layout) layout_fixed(holder, nullptr, 4);
        layout_fill(holder, browser.hwnd);
        browser_holder.attach(holder);
    }
    // Modal puts a 240-pixel browser left of work with 8-pixel gaps (8 + 240 + 8 + work + 8);
    // child stacks the browser over a 594-pixel work area; compact gives body to work alone.
    if (modal_layout) {
        auto* across = new win32_hlist_c;
        layout_fixed(across, nullptr, 8);
        layout_fixed(across, browser_holder.hwnd, 240);
        layout_fixed(across, nullptr, 8);
        layout_fill(across, work.hwnd);
        layout_fixed(across, nullptr, 8);
        body.attach(across);
    } else if (layout == LAYOUT_CHILD) {
        auto* down = new win32_vlist_c;
        layout_fill(down, browser_holder.hwnd);
        layout_fixed(down, nullptr, 8);
        layout_fixed(down, work.hwnd, 594);
        body.attach(down);
    } else {
        auto* down = new win32_vlist_c;
        layout_fill(down, work.hwnd);
        body.attach(down);
    }

    left.create(instance, work.hwnd, "", OZMSDK_WND_CHILD);
    right.create(instance, work.hwnd, "", OZMSDK_WND_CHILD);
    layout_left_column();
    layout_right_column();
    // Modal sets the columns side by side with the left 240 wide; the child layouts stack a
    // 195-pixel left column above the right.
    if (modal_layout) {
        auto* across = new win32_hlist_c;
        layout_fixed(across, left.hwnd, 240);
        layout_fixed(across, nullptr, 8);
        layout_fill(across, right.hwnd);
        work.attach(across);
    } else {
        auto* down = new win32_vlist_c;
        layout_fixed(down, left.hwnd, 195);
        layout_fixed(down, nullptr, 8);
        layout_fill(down, right.hwnd);
        work.attach(down);
    }

    // Toolbars are filled only after every bar has a window; tree.select(0, 1) goes through
    // on_select to show_parameters, so the first layer's section 1 is shown at once.
    build_toolbars();
    refresh_preview_settings();
    tree.select(0, 1);
    if (modal_layout) strip.create_buttons(instance, "&Accept", nullptr, 32);
    // Windows not created in this layout keep a null hwnd and are skipped, so one list serves all
    // three layouts.
    for (win32_wnd_c* window : std::initializer_list<win32_wnd_c*>{
             &outer, &body, &work, &left, &right, &browser_holder, &browser, &main_bar, &type_bar, &layer_bar,
             &preview_bar, &tree_area, &tree, &tree_caption, &pool_caption, &pool, &parameters, &preview_area,
             &preview_view, &progress, &settings, &strip})
        if (window->hwnd) win32_show(window->hwnd, 1);
    // Every poll_ms (100 ms) the timer calls wm_timer, which copies the render's progress into the
    // window.
    win32_set_timer(hwnd, poll_ms);
    return 0;
}

// From the top: the main toolbar, then in modal the settings panel, a 154-pixel preview area and
// an 8-pixel progress bar, then the tree caption and tree area (146 pixels modal, 120 otherwise).
void material_editor_c::layout_left_column() {
    const bool modal_layout = layout == LAYOUT_MODAL;
    auto* down = new win32_vlist_c;
    main_bar.create(instance, left.hwnd, WIN32_TOOLBAR_ICONS_ONLY | 1);
    layout_fixed(down, nullptr, 4);
    layout_fixed(down, main_bar.hwnd, 40);
    layout_fixed(down, nullptr, 4);
    if (modal_layout) {
        settings.create(instance, left.hwnd, &material->blocks[MATERIAL_BLOCK_PREVIEW], 0);
        // arrange runs before inner_h is read, so the settings row gets the height the panel needs
        // at a width of 240.
        settings.arrange(240);
        preview_area.create(instance, left.hwnd, "", OZMSDK_WND_CHILD);
        progress.create(instance, left.hwnd, 100);
        layout_fixed(down, settings.hwnd, settings.inner_h);
        layout_fixed(down, nullptr, 4);
        layout_fixed(down, preview_area.hwnd, 154);
        layout_fixed(down, nullptr, 4);
        layout_fixed(down, progress.hwnd, 8);
        // A filler without a window takes the slack between the progress bar and the tree caption.
        layout_fill(down, nullptr);
        preview_bar.create(instance, preview_area.hwnd, WIN32_TOOLBAR_ICONS_ONLY);
        preview_bar.start_offset = preview_bar.next_position = 3;
        preview_view.create(instance, preview_area.hwnd, "preview", OZMSDK_WND_CHILD);
        auto* across = new win32_hlist_c;
        layout_fixed(across, preview_bar.hwnd, 32);
        layout_fixed(across, nullptr, 4);
        layout_fill(across, preview_view.hwnd);
        preview_area.attach(across);
    }
    tree_caption.create(instance, left.hwnd, "Material tree", 0);
    tree_area.create(instance, left.hwnd, "", OZMSDK_WND_CHILD);
    layout_fixed(down, tree_caption.hwnd, 20);
    layout_fixed(down, nullptr, 4);
    // The tree area puts the 32-pixel layer toolbar beside the tree, which fills the rest.
    layout_fixed(down, tree_area.hwnd, modal_layout ? 146 : 120);
    left.attach(down);

    layer_bar.create(instance, tree_area.hwnd, WIN32_TOOLBAR_ICONS_ONLY);
    layer_bar.start_offset = layer_bar.next_position = 3;
    tree.create(instance, tree_area.hwnd);
    auto* across = new win32_hlist_c;
    layout_fixed(across, layer_bar.hwnd, 32);
    layout_fixed(across, nullptr, 4);
    layout_fill(across, tree.hwnd);
    tree_area.attach(across);
}

// Right column, top to bottom: the type toolbar, the parameter panels filling the free height,
// then the media pool caption and pool (130 pixels modal, 53 otherwise).
void material_editor_c::layout_right_column() {
    auto* down = new win32_vlist_c;
    type_bar.create(instance, right.hwnd, WIN32_TOOLBAR_ICONS_ONLY | 1);
    parameters.create(instance, right.hwnd, "", OZMSDK_WND_CHILD);
    pool_caption.create(instance, right.hwnd, "Media pool", 0);
    pool.create(instance, right.hwnd, 3);
    // The pool takes drag and drop, so media can be dragged out of it.
    pool.activate_dnd(true);
    layout_fixed(down, nullptr, 4);
    layout_fixed(down, type_bar.hwnd, 40);
    layout_fixed(down, nullptr, 4);
    layout_fill(down, parameters.hwnd);
    layout_fixed(down, nullptr, 4);
    layout_fixed(down, pool_caption.hwnd, 20);
    layout_fixed(down, nullptr, 4);
    layout_fixed(down, pool.hwnd, layout == LAYOUT_MODAL ? 130 : 53);
    right.attach(down);
}

// The commands are attached to this editor before any button is added, so each button's enabled
// state and action reach this editor; only the modal layout has a preview toolbar.
void material_editor_c::build_toolbars() {
    material_commands_attach(this);
    for (int32_t k : {MAT_CMD_RESET, MAT_CMD_LOAD, MAT_CMD_SAVE, MAT_CMD_SAVE_AS, MAT_CMD_ARCHIVE})
        main_bar.add(material_command(k));
    for (int32_t k : {MAT_CMD_BASIC, MAT_CMD_EMITTER}) type_bar.add(material_command(k));
    for (int32_t k : {MAT_CMD_ADD, MAT_CMD_DELETE, MAT_CMD_CLONE}) layer_bar.add(material_command(k));
    if (layout == LAYOUT_MODAL)
        for (int32_t k : {MAT_CMD_START, MAT_CMD_POPUP, MAT_CMD_STOP}) preview_bar.add(material_command(k));
}

// Compact returns at once and leaves the threads value alone; otherwise Threads is set to
// material_preview_threads() and its control refreshed before the settings panel is rebuilt from
// the block.
void material_editor_c::refresh_preview_settings() {
    if (layout == LAYOUT_COMPACT) return;
    pblock_c& block = material->blocks[MATERIAL_BLOCK_PREVIEW];
    block.set_int(PREVIEW_THREADS, material_preview_threads());
    block.refresh_control(PREVIEW_THREADS);
    if (settings.hwnd) settings.change_pblock(&block);
    // preview_image() is the popup's frame while a popup is open, else the material's preview.
    if (preview_view.hwnd) preview_view.set_image(preview_image());
}

void material_editor_c::release_panels() {
    // The listener is cleared only if it still names this editor, so a listener set by something
    // else is left alone.
    if (listened) {
        if (listened->listener == this) listened->listener = nullptr;
        listened = nullptr;
    }
    // Every layer's panels are destroyed, then the material's own, so no panel outlives a layer
    // that is about to be deleted or replaced.
    for (int32_t i = 0; i < material->layer_count(); ++i) pblocky_destroy_panels(material->layer(i));
    pblocky_destroy_panels(material);
}

// Maps a tree selection to a range of parameter blocks first..last; index -1 is the material
// itself. The old panels are released first, so an out-of-range section leaves the area empty.
void material_editor_c::show_parameters(int32_t index, int32_t section) {
    type_bar.update_buttons();
    layer_bar.update_buttons();
    release_panels();
    int32_t first = -1, last = -1;
    if (index == -1) {
        // Material sections: 0 shows blocks 0 and 1, 1 shows block 2, 2 shows block 3.
        static constexpr int32_t blocks[3][2] = {{0, 1}, {2, 2}, {3, 3}};
        if (section < 0 || section > 2) return;
        first = blocks[section][0];
        last = blocks[section][1];
        if (parameters.hwnd) pblocky_create_panel(material, instance, parameters.hwnd, true, 0, first, last);
        return;
    }
    layer_c* layer = material->layer(index);
    if (!layer) return;
    // The layer reports parameter changes to notify from now on, until release_panels clears it.
    layer->listener = this;
    listened = layer;
    if (layer->type_id() == LAYER_BASIC) {
        // Basic layer sections 0..4; for example section 1 gives blocks 1 to 3 and section 4 gives
        // blocks 6 to 8.
        static constexpr int32_t blocks[5][2] = {{0, 0}, {1, 3}, {4, 4}, {5, 5}, {6, 8}};
        if (section < 0 || section > 4) return;
        first = blocks[section][0];
        last = blocks[section][1];
    } else {
        // Other layer types show block 0 in section 0; only an emitter has a section 1, with
        // blocks 1 and 2.
        if (section == 0) first = last = 0;
        else if (section == 1 && layer->type_id() == LAYER_EMITTER) first = 1, last = 2;
        else return;
    }
    if (parameters.hwnd) pblocky_create_panel(layer, instance, parameters.hwnd, true, 0, first, last);
}

// Any parameter change just repaints the tree, which may show parameter values in its labels.
void material_editor_c::notify(pblock_c*, int32_t) {
    if (tree.hwnd) win32_invalidate(tree.hwnd);
}

// Toolbars are refreshed rather than enabled, since each button asks its command's is_enabled,
// which reads the render state itself.
void material_editor_c::enable_controls(bool on) {
    if (strip.ok) win32_enable(strip.ok->hwnd, on);
    for (win32_toolbar_c* bar : {&main_bar, &type_bar, &preview_bar, &layer_bar}) bar->update_buttons();
    if (browser.hwnd) win32_enable(browser.hwnd, on);
    if (settings.hwnd) win32_enable(settings.hwnd, on);
    if (tree.hwnd) win32_enable(tree.hwnd, on);
    pblocky_enable_panels(material, on, 0);
    if (listened) pblocky_enable_panels(listened, on, 0);
    if (pool.hwnd) win32_enable(pool.hwnd, on);
    if (popup) popup->enable(on);
}

bool material_editor_c::load_material(const char* path) {
    // Loading replaces the layers, so their panels and listener must go first.
    release_panels();
    bool expanded = false;
    if (!material->load(path, &expanded)) {
        win32_failure_box(hwnd, MATERIAL_EDITOR_BAD_FILE, MATERIAL_EDITOR_TITLE);
        // After a failed load the previous selection is shown again only if that layer still
        // exists or the material itself was selected.
        if (material->layer(tree.selected_index) || tree.selected_index == -1)
            show_parameters(tree.selected_index, tree.selected_section);
        return false;
    }
    // The edited material is replaced, whether from a file dialog or the
    // library browser: an edit of the user's.
    pchange_report();
    refresh_preview_settings();
    tree.select(0, 1);
    if (expanded) win32_messagebox(hwnd, MATERIAL_EDITOR_EXPANDED, MATERIAL_EDITOR_TITLE, OZMSDK_MSB_OK);
    return true;
}

// The path comes from the browser's current folder and the material itself; name, when given,
// receives the entry's name.
str_c material_editor_c::library_path(str_c* name) const {
    const str_c folder = material_value_text(browser.block, BROWSE_VALUE_CURRENT);
    return material_library_path(folder.c_str(), *material, name);
}

img_c& material_editor_c::preview_image() { return popup ? popup->frame : material->preview; }

material_preview_c& material_editor_c::preview_window_in_use() { return popup ? popup->preview : preview_view; }

// Ignored unless idle. On success the view's message is cleared and, in the popup, popup_rendered
// records that the popup's frame now holds a render; on failure the view in use shows why.
void material_editor_c::start_preview() {
    if (render_state() != RENDER_STATE_IDLE) return;
    material_preview_c& view = preview_window_in_use();
    if (preview.start(*material, rooms_folder.c_str(), preview_image())) {
        if (popup) popup_rendered = true;
        view.set_message("");
        return;
    }
    view.set_message(preview.start_error().c_str());
}

void material_editor_c::stop_preview() {
    // Only a running render is stopped; any other non-idle state is left to finish.
    if (render_state() == RENDER_STATE_RUNNING) preview.stop();
}

void material_editor_c::poll_preview() {
    // Controls are enabled or disabled only when the state crosses into or out of idle; a move
    // between two busy states just refreshes the main and preview toolbars.
    const int32_t state = render_state();
    if (state != shown_state) {
        if ((state == RENDER_STATE_IDLE) != (shown_state == RENDER_STATE_IDLE)) enable_controls(state == RENDER_STATE_IDLE);
        else for (win32_toolbar_c* bar : {&main_bar, &preview_bar}) bar->update_buttons();
        if (popup) popup->enable(state == RENDER_STATE_IDLE);
        shown_state = state;
    }
    // The acquire load of the developed counter comes before the copy; pixels are copied only when
    // it differs from the last shown value, not on every tick.
    const uint32_t developed = preview.host.developed.load(std::memory_order_acquire);
    if (developed != shown_develop) {
        shown_develop = developed;
        img_c pixels;
        preview.host.copy_image(pixels);
        preview_window_in_use().set_image(pixels);
    }
    win32_progress_c& bar = popup ? popup->progress : progress;
    if (bar.hwnd) bar.set_pos(preview.host.progress.load(std::memory_order_relaxed));
    if (popup && popup->status.hwnd) {
        const str_c line = preview.host.status();
        // An empty status line leaves the popup's last line in place.
        if (!line.empty()) win32_set_window_text(popup->status.hwnd, line.c_str());
    }
}

void material_editor_c::wm_timer(uintptr_t) { poll_preview(); }

// The panels go with the window; the shown layer stops reporting here.
void material_editor_c::wm_destroy() {
    // The timer is killed first so poll_preview cannot run while the window is being torn down.
    win32_kill_timer(hwnd);
    release_panels();
    win32_common_c::wm_destroy();
}

void material_editor_c::wm_command(int32_t code, int32_t id) {
    // Any command reaching here while a render is not idle is refused with a message, so nothing
    // closes the window mid-render.
    if (render_state() != RENDER_STATE_IDLE) {
        win32_refusal_box(hwnd, MATERIAL_EDITOR_BUSY, MATERIAL_EDITOR_TITLE);
        return;
    }
    win32_common_c::wm_command(code, id);
}
