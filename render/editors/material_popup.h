#pragma once
// The material popup: the editor's preview rendered at 512 x 512 in a modal
// dialog with Start, Stop and Save As, a status line and a progress bar.
// It cannot be closed while the preview renders.

#include <cstdint>

#include "foundation/image/img.h"
#include "render/editors/editor_panel.h"
#include "render/editors/material_preview_window.h"
#include "ui/dialog.h"
#include "ui/progress.h"
#include "ui/static.h"
#include "ui/toolbar.h"

class material_editor_c;

constexpr const char* MATERIAL_POPUP_TITLE = "LUMIVEXON Material Popup";
constexpr int32_t MATERIAL_POPUP_WIDTH = 360, MATERIAL_POPUP_HEIGHT = 400;  // dialog units
constexpr int32_t MATERIAL_POPUP_SIZE = 512;

class material_popup_c : public win32_common_c {
public:
    explicit material_popup_c(material_editor_c* owner);
    // The commands no longer act on this popup or its editor.
    ~material_popup_c() override;

    int32_t wm_initdialog() override;
    // The close guard, as the editor's.
    void wm_command(int32_t code, int32_t id) override;
    void enable(bool on);
    // The frame resized in place to the destination's size and copied.
    void copy_frame(img_c& destination);
    // Saves the frame where the user chooses (Save As).
    void save_as();

    material_editor_c* editor;
    win32_toolbar_c toolbar{40, 40, false};
    material_preview_c preview{true};
    editor_plain_c column, preview_area, tool_row, status_column;
    win32_static_c status;
    win32_progress_c progress;
    img_c frame;  // 512 x 512 RGB8, drawing order
};
