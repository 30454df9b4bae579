#pragma once
// A parameter panel: one block shown as a form, an optional title, then one
// line per row with the row's label at the left and the controls of its
// values side by side, each chosen by the value's control kind. The panel
// numbers its controls from 123 and binds the block to itself, so values
// and controls follow each other. It does not own the block, which must
// outlive it or be replaced first.

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/pblock/pblock_ui.h"
#include "ui/pblock/peditor.h"
#include "ui/pblock_panel_layout.h"
#include "ui/static.h"

class pblock_c;

enum WIN32_AUTOMATION_FLAG : int32_t {
    WIN32_AUTOMATION_NO_TITLE = 0x01,
};

constexpr int32_t WIN32_AUTOMATION_FIRST_ID = 123;
// Posted to the panel itself when its inner height changed.
constexpr UINT WIN32_AUTOMATION_HEIGHT_CHANGED = WM_USER + 1;
// Posted to the panel itself by a paint that found the layout out of date.
constexpr UINT WIN32_AUTOMATION_REFIT = WM_USER + 2;

class win32_automation_c : public win32_wnd_c, public ppanel_c {
public:
    win32_automation_c() = default;
    ~win32_automation_c() override;

    // A plain child of the parent showing the block; false when the window
    // cannot be made. flags are WIN32_AUTOMATION_FLAG bits.
    bool create(HINSTANCE new_instance, HWND parent, pblock_c* new_block, int32_t new_flags);
    // Rebuilds every control for the block; null leaves an empty panel.
    void change_pblock(pblock_c* new_block);
    // Whether the controls made for the block shown can show the other one:
    // a block of the same definition (another object of the same kind).
    bool can_show(const pblock_c& other) const;
    // Shows such a block in the controls there are, writing only those
    // whose values differ from the ones shown; custom editors that cannot
    // show the new value are made anew. False, changing nothing, for a
    // block the controls cannot show.
    bool show_block(pblock_c* next);
    // Lays the controls out for a client width; the height used becomes inner_h.
    void arrange(int32_t width);
    // A value is enabled when all is set or its mask shares a bit with mask.
    void enable(bool all, int32_t mask);

    // Lays the controls out again when the texts they show now need
    // another layout than the last one (a value typed or set grew).
    void refit();

    void wm_paint(HDC dc) override;
    void wm_command(int32_t code, int32_t id) override;
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
    void wm_size(int32_t type, int32_t width, int32_t height) override;
    void wm_enable(bool enabled) override;
    void wm_destroy() override;
    bool wm_erasebkgnd(HDC) override { return true; }  // the paint covers everything

    pblock_c* block = nullptr;  // not owned
    std::unique_ptr<win32_static_c> title;
    std::vector<std::unique_ptr<win32_static_c>> row_labels;
    // One entry per value, null where a value has none.
    std::vector<std::unique_ptr<win32_static_c>> units_labels;
    std::vector<std::unique_ptr<peditor_c>> editors;
    std::vector<std::unique_ptr<win32_wnd_c>> main_controls;
    std::vector<std::unique_ptr<win32_wnd_c>> companions;
    int32_t label_width = 0;
    int32_t inner_h = 0;
    int32_t value_count = 0;
    int32_t row_count = 0;
    int32_t flags = 0;
    HINSTANCE instance = nullptr;
    automation_layout_t placed;  // the last layout
    bool refit_posted = false;   // WIN32_AUTOMATION_REFIT is on its way
    // The controls are being given the block's values: laid out once they
    // all have them, not once for each text set.
    bool filling = false;

    // The value's edit box (its own or its companion), null without one.
    HWND box_of(int32_t value) const;

private:
    void clear();
    void build_controls();
    // The custom editor of value k in its host (the value's main control).
    void make_editor(int32_t k, win32_wnd_c* host);
    // A click on a row's label or a value's units: the first box of the
    // values from first to end takes the keys (text selected), or the panel
    // itself when none has an enabled box, so that the box typed into
    // before keeps what it has.
    void focus_box(int32_t first, int32_t end);
    // The parent's layout gives the panel its new inner height.
    void tell_parent_height();
    automation_layout_t layout_for(int32_t width) const;
};
