#pragma once
// The sky row's panel: the atmosphere's preview and the button that opens
// the atmosphere editor on the scene the row belongs to. The view shows the
// preview from the panel's first paint on, and the editor's last one after
// each run.

#include "render/editors/editor_panel.h"
#include "ui/bitmap_view.h"
#include "ui/button.h"

class lvx_scene_c;

constexpr int32_t EDITOR_SKY_CONFIGURE_ID = 8;

class editor_sky_c : public editor_panel_c {
public:
    using editor_panel_c::editor_panel_c;

    void create(void* instance, pwindow_t parent) override;
    void enable(bool on) override;  // the button only
    void wm_command(int32_t code, int32_t id) override;
    // The first paint draws the sky's preview as the atmosphere editor
    // does: a panel that is never shown costs nothing.
    void wm_paint(HDC dc) override;

    win32_bitmap_c preview;
    win32_button_c configure;

private:
    // The scene the row's value names; null for none.
    lvx_scene_c* scene() const;

    bool preview_shown = false;
};
