#pragma once
// The sky row's panel: the atmosphere's preview and the button that opens
// the atmosphere editor on the scene the row belongs to. The preview is
// made on a worker at the view's size (so its labels show whole in a
// narrow page), from the panel's first paint on and again after each run
// of the atmosphere editor: the page paints at once, and the picture,
// quick first, follows.

#include "render/editors/editor_panel.h"
#include "ui/button.h"
#include "ui/worker_bitmap_view.h"

class lvx_scene_c;

constexpr int32_t EDITOR_SKY_CONFIGURE_ID = 8;

class editor_sky_c : public editor_panel_c {
public:
    using editor_panel_c::editor_panel_c;

    void create(void* instance, pwindow_t parent) override;
    void enable(bool on) override;  // the button only
    void wm_command(int32_t code, int32_t id) override;
    // The first paint asks for the sky's picture and returns.
    void wm_paint(HDC dc) override;
    // A view of another size asks for a picture of that size.
    void wm_size(int32_t type, int32_t width, int32_t height) override;

    // The side of the square picture that fits inside the view's frame.
    int32_t picture_side() const;

    win32_worker_bitmap_c preview;
    win32_button_c configure;
    int32_t requested_side = 0;  // 0: nothing asked for yet

private:
    // The scene the row's value names; null for none.
    lvx_scene_c* scene() const;
    // Asks the worker for the sky's picture at the view's size.
    void request_picture();
};
