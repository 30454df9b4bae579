#pragma once
// The colour row's panel: a "kelvin" button that runs the blackbody
// picker, an "rgb" button that runs the RGB picker, and a swatch that
// colours are dragged from and dropped onto. After every edit the row's
// spectrum is recomputed from its mode and the row reports a change.
//
// Drags carry addresses inside this process: a drop is taken only from a
// window of this process and only when the address is a live colour row
// (kind 90) or such a row's colour (kind 91).

#include <cstdint>
#include <memory>

#include "render/editors/editor_panel.h"
#include "render/editors/rgb_swatch.h"
#include "render/scene/custom_spectrum.h"
#include "ui/button.h"
#include "ui/cmd_ui.h"

class editor_spectrum_c;

// The blackbody picker on the row; greyed for plain-RGB rows.
class ui_spec_body_c : public cmd_ui_c {
public:
    bool is_enabled() override;
    bool is_checked() override;
    void execute() override;
};

// The RGB picker on the row.
class ui_spec_rgb_c : public cmd_ui_c {
public:
    bool is_checked() override;
    void execute() override;
};

class editor_spectrum_c : public editor_panel_c {
public:
    editor_spectrum_c(pblock_c* holder, pvalue_c* edited);
    ~editor_spectrum_c() override;

    void create(void* instance, pwindow_t parent) override;
    void enable(bool on) override;  // both buttons and the swatch
    // A dropped payload: the address a drag of the kind carried.
    void drop_value(int32_t kind, const void* address);
    void pick_rgb();
    void pick_kelvin();

    spectrum_value_t* color() const;

    editor_plain_c row;
    wnd_rgb_3_c swatch;
    ui_spec_body_c body;
    ui_spec_rgb_c rgb;
    std::unique_ptr<win32_button_c> kelvin_button, rgb_button;  // after their commands

private:
    void show_color();  // the swatch from the record
    void repaint();
    // Reports the row changed when the record differs from before.
    void report_if_changed(const spectrum_value_t& before);
};

// The live colour row at the address, or null; nothing is read through it.
editor_spectrum_c* editor_spectrum_live(const void* address);
