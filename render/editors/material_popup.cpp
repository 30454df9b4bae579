/*
 * Runs the material popup, a dialog showing the editor's preview with Start, Stop and Save As, a
 * status line and a progress bar. Its three toolbar commands are shared static objects that find
 * their popup through user_data, which wm_initdialog sets and the destructor clears. The commands
 * and wm_command both consult the editor's render state, so nothing starts twice and the dialog
 * stays open while rendering. frame holds the preview pixels that copy_frame hands out and save_as
 * writes.
 */
#include "render/editors/material_popup.h"

#include <cstring>
#include <initializer_list>

#include "render/editors/explorers.h"
#include "render/editors/material_editor.h"
#include "render/engine/context.h"
#include "ui/app.h"
#include "ui/cmd_ui.h"
#include "ui/layout_list.h"
#include "ui/wnd_calls.h"

namespace {

// POPUP_COMMANDS counts the others and sizes the shared command array and every loop over it.
enum POPUP_COMMAND : int32_t { POPUP_START, POPUP_STOP, POPUP_SAVE_AS, POPUP_COMMANDS };

class popup_command_c : public cmd_ui_c {
public:
    explicit popup_command_c(int32_t command) : which(command) {}
    bool is_enabled() override {
        const auto* popup = static_cast<material_popup_c*>(user_data);
        if (!popup) return false;
        const int32_t state = popup->editor->render_state();
        // Stop is enabled only while running; Start and Save As only while idle, so none of them
        // acts during the starting state.
        return which == POPUP_STOP ? state == RENDER_STATE_RUNNING : state == RENDER_STATE_IDLE;
    }
    void execute() override {
        auto* popup = static_cast<material_popup_c*>(user_data);
        // Checked again here, since a click can arrive after the state has moved on.
        if (!popup || !is_enabled()) return;
        if (which == POPUP_START) popup->editor->start_preview();
        if (which == POPUP_STOP) popup->editor->stop_preview();
        if (which == POPUP_SAVE_AS) popup->save_as();
    }
    int32_t which;
};

popup_command_c* popup_command(int32_t which) {
    // Built in the order of POPUP_COMMAND, so index k holds command k; one set serves every popup
    // and acts on whichever popup set user_data last.
    static popup_command_c commands[POPUP_COMMANDS] = {popup_command_c(0), popup_command_c(1), popup_command_c(2)};
    return &commands[which];
}

}  // namespace

material_popup_c::material_popup_c(material_editor_c* owner) : editor(owner) {
    frame.create(MATERIAL_POPUP_SIZE, MATERIAL_POPUP_SIZE, OZMSDK_IMG_FORMAT_RGB8);
}

material_popup_c::~material_popup_c() {
    // Cleared only while still bound to this popup, so a newer popup's binding stays intact.
    for (int32_t k = 0; k < POPUP_COMMANDS; ++k)
        if (popup_command(k)->user_data == this) popup_command(k)->user_data = nullptr;
}

int32_t material_popup_c::wm_initdialog() {
    auto* across = new win32_hlist_c;
    column.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    // Nested lists: a 4-wide margin each side of column; column stacks the preview area over the
    // 32-high button strip; the preview area puts the 40-high tool row over the preview; the tool
    // row sets the 200-wide toolbar beside the status column.
    layout_fixed(across, nullptr, 4);
    layout_fill(across, column.hwnd);
    layout_fixed(across, nullptr, 4);
    attach(across);

    preview_area.create(instance, column.hwnd, "", OZMSDK_WND_CHILD);
    strip.create(instance, column.hwnd, "", OZMSDK_WND_CHILD);
    auto* down = new win32_vlist_c;
    layout_fixed(down, nullptr, 4);
    layout_fill(down, preview_area.hwnd);
    layout_fixed(down, nullptr, 12);
    layout_fixed(down, strip.hwnd, 32);
    layout_fixed(down, nullptr, 12);
    column.attach(down);

    tool_row.create(instance, preview_area.hwnd, "", OZMSDK_WND_CHILD);
    preview.create(instance, preview_area.hwnd, "preview", OZMSDK_WND_CHILD);
    auto* area = new win32_vlist_c;
    layout_fixed(area, nullptr, 4);
    layout_fixed(area, tool_row.hwnd, 40);
    layout_fixed(area, nullptr, 4);
    layout_fill(area, preview.hwnd);
    layout_fixed(area, nullptr, 4);
    preview_area.attach(area);

    toolbar.create(instance, tool_row.hwnd, WIN32_TOOLBAR_ICONS_ONLY | 1);
    status_column.create(instance, tool_row.hwnd, "", OZMSDK_WND_CHILD);
    auto* row = new win32_hlist_c;
    layout_fixed(row, toolbar.hwnd, 200);
    layout_fixed(row, nullptr, 4);
    layout_fill(row, status_column.hwnd);
    tool_row.attach(row);

    static constexpr struct {
        int32_t icon;
        const char* caption;
        const char* tooltip;
    } texts[POPUP_COMMANDS] = {{221, "Start", "Start preview render"},
                               {225, "Stop", "Stop preview render"},
                               {255, "Save As", "Save preview render"}};
    for (int32_t k = 0; k < POPUP_COMMANDS; ++k) {
        popup_command(k)->create(texts[k].icon, texts[k].caption, texts[k].tooltip);
        // Binds each shared command to this popup; the destructor undoes it.
        popup_command(k)->user_data = this;
        toolbar.add(popup_command(k));
    }

    status.create(instance, status_column.hwnd, "Ready!", WIN32_STATIC_PLAIN | WIN32_STATIC_FRAMED);
    progress.create(instance, status_column.hwnd, 100);
    auto* lines = new win32_vlist_c;
    layout_fixed(lines, nullptr, 4);
    layout_fixed(lines, status.hwnd, 17);
    // The filler between the 17-high status line and the 8-high progress bar takes the spare
    // height.
    layout_fill(lines, nullptr);
    layout_fixed(lines, progress.hwnd, 8);
    layout_fixed(lines, nullptr, 4);
    status_column.attach(lines);

    strip.create_buttons(instance, "&Accept", nullptr, 32);
    preview.set_image(frame);
    // The children are shown only once every layout is attached.
    for (win32_wnd_c* window : std::initializer_list<win32_wnd_c*>{&column, &preview_area, &tool_row, &toolbar,
                                                                    &status_column, &status, &progress, &preview,
                                                                    &strip})
        win32_show(window->hwnd, 1);
    return 0;
}

void material_popup_c::wm_command(int32_t code, int32_t id) {
    // Every command, the close included, is refused while the render state is anything but idle.
    if (editor->render_state() != RENDER_STATE_IDLE) {
        win32_refusal_box(hwnd, MATERIAL_EDITOR_BUSY, MATERIAL_POPUP_TITLE);
        return;
    }
    win32_common_c::wm_command(code, id);
}

void material_popup_c::enable(bool on) {
    if (strip.ok) win32_enable(strip.ok->hwnd, on);
    // The toolbar asks each command's is_enabled again.
    toolbar.update_buttons();
}

void material_popup_c::copy_frame(img_c& destination) {
    frame.resize(destination.w(), destination.h());
    // Three bytes per RGB8 pixel: a 152-wide destination copies 456 bytes per row.
    for (int32_t y = 0; y < destination.h(); ++y)
        std::memcpy(destination.pixel_at(0, y), frame.pixel_at(0, y), size_t(destination.w()) * 3);
}

void material_popup_c::save_as() {
    explorer_img_c files(false, 31);
    if (!files.save_dialog(instance, hwnd, "Save the current frame buffer")) return;
    // Channels 0 and 2 are exchanged for the save and back afterwards, so the frame on screen
    // keeps its order.
    frame.swap(0, 2);
    frame.save(files.path.c_str(), 85);
    frame.swap(0, 2);
}
