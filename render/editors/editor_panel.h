#pragma once
// The base of the renderer's editor panels: the panel window that the
// editor of a custom row builds inside the host its block panel gives it,
// sized and shown by the block panel. Panels lay their controls out on row
// panels bound to the value object's blocks; when a panel goes it unbinds
// those blocks, and a panel that follows its value object gives back the
// value's single listener slot, so nothing is left pointing at it.

#include <cstdint>
#include <vector>

#include "render/scene/listener_binding.h"
#include "ui/layout.h"
#include "ui/button.h"
#include "ui/pblock/peditor.h"
#include "ui/pblock/pnotifier.h"
#include "ui/pedit.h"
#include "ui/wnd.h"

// A plain child window painted in the panels' background (theme brush 1).
class editor_plain_c : public win32_wnd_c {
public:
    void wm_paint(HDC dc) override;
    bool wm_erasebkgnd(HDC) override { return true; }
};

class editor_panel_c : public peditor_c, public editor_plain_c {
public:
    using peditor_c::peditor_c;
    ~editor_panel_c() override;

    // The host's cell changed: the panel takes its size where it is.
    void resize(int32_t width, int32_t height) override;
    void show() override;

    HINSTANCE instance = nullptr;  // the one create was given

protected:
    // The panel window, sized to the parent's client area.
    bool create_panel(void* new_instance, pwindow_t parent);
    // Binds the block to the row panel (or the panel) that shows it.
    void bind_row(win32_wnd_c& row, pblock_c& shown);
    // The row shows another block of the same definition (another value
    // object's) in its controls, each written with the new value.
    void rebind_row(win32_wnd_c& row, pblock_c& shown);
    // Takes the value to show, for show_value.
    void take_value(pblock_c* holder, pvalue_c* edited);

private:
    struct bound_t {
        pblock_c* block;
        HWND row;
    };
    std::vector<bound_t> bound;
};

// A panel that redraws what depends on its value object whenever one of
// the object's values changes.
class editor_listening_c : public editor_panel_c, public pnotifier_c {
public:
    using editor_panel_c::editor_panel_c;

protected:
    // Becomes the value object's listener until the panel goes.
    void listen(pnotifier_c*& slot) { listening.bind(slot, this); }

private:
    listener_binding_c listening;
};

// Layout items as the panels describe them: fixed sizes in pixels or a
// share of the rest; a null window is a spacer. Controls that take text or
// drag get a 1-pixel margin above and below.
void layout_fixed(win32_layout_c* layout, HWND window, int32_t size, int32_t y_margin = 0);
void layout_fill(win32_layout_c* layout, HWND window, int32_t y_margin = 0);
void layout_cell(win32_layout_c* layout, HWND window, int32_t cell, int32_t fixed_width = 0);

// The width a grid of that many equal columns of push buttons needs to
// show each button's caption whole.
int32_t editor_button_grid_width(const win32_button_c* buttons, int32_t count, int32_t columns);
