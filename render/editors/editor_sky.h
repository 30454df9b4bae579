#pragma once
// The sky row's panel: the atmosphere's preview and the button that opens
// the atmosphere editor on the scene the row belongs to. The preview is
// made on a worker at the view's size (so its labels show whole in a
// narrow page), from the panel's first paint on and again after each run
// of the atmosphere editor: the page paints at once, and the picture,
// quick first, follows.


#include "foundation/picture_worker.h"
#include "render/editors/editor_panel.h"
#include "ui/bitmap_view.h"
#include "ui/button.h"

class lvx_scene_c;

constexpr int32_t EDITOR_SKY_CONFIGURE_ID = 8;
// Posted to the panel by its worker: a picture is ready to take.
constexpr UINT EDITOR_SKY_PICTURE_READY = WM_APP + 40;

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
    void wm_destroy() override;
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

    // The side of the square picture that fits inside the view's frame.
    int32_t picture_side() const;

    win32_bitmap_c preview;
    win32_button_c configure;
    int32_t requested_side = 0;  // 0: nothing asked for yet
    // Posts EDITOR_SKY_PICTURE_READY to the window (whose handle is set before the first
    // request and cleared after wm_destroy has stopped the worker). The last
    // member: its worker stops before anything else of the panel goes.
    picture_worker_c pictures{[this] { PostMessageA(hwnd, EDITOR_SKY_PICTURE_READY, 0, 0); }};

private:
    // The scene the row's value names; null for none.
    lvx_scene_c* scene() const;
    // Asks the worker for the sky's picture at the view's size.
    void request_picture();
};
