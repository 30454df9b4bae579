/*
 * Implements the colour row's panel and the two picker commands on it. Each panel joins a
 * process-wide live set when it is built and leaves it when it is destroyed. A drop reads through
 * a dragged address only after that address matches a live row, a live row's colour or a live
 * media-pool colour. The commands reach their row through user_data, which the constructor sets.
 * Each pick snapshots the record and runs a modal picker. On acceptance it recomputes the
 * spectrum, then refreshes the buttons and the swatch, and it reports a change only when the
 * record's bytes differ from the snapshot.
 */
#include "render/editors/editor_spectrum.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "render/editors/drop_sources.h"
#include "render/editors/media_pool_values.h"
#include "render/editors/picker_blackbody.h"
#include "render/editors/picker_rgb.h"
#include "ui/layout_list.h"
#include "ui/pblock/pvalue.h"
#include "ui/wnd_calls.h"

namespace {

// Every colour row panel alive, on the GUI thread.
live_set_c<editor_spectrum_c>& live_spectrum_rows() {
    // A function-local static, so the set is built on first use.
    static live_set_c<editor_spectrum_c> rows;
    return rows;
}

editor_spectrum_c* row_of(const cmd_ui_c* command) { return static_cast<editor_spectrum_c*>(command->user_data); }

}  // namespace

editor_spectrum_c* editor_spectrum_live(const void* address) { return live_spectrum_rows().find(address); }

bool ui_spec_body_c::is_enabled() {
    const spectrum_value_t* c = row_of(this)->color();
    // The kelvin command is enabled for modes below plain RGB: with the test's ordering, modes 0
    // to 2 are enabled and mode 3 is greyed.
    return c && c->mode < SPECTRUM_MODE_PLAIN_RGB;
}

bool ui_spec_body_c::is_checked() {
    const spectrum_value_t* c = row_of(this)->color();
    return c && c->mode == SPECTRUM_MODE_BLACKBODY;
}

void ui_spec_body_c::execute() { row_of(this)->pick_kelvin(); }

bool ui_spec_rgb_c::is_checked() {
    const spectrum_value_t* c = row_of(this)->color();
    // Checked for every mode above blackbody, so both rgbsl and plain RGB rows check the rgb
    // command.
    return c && c->mode > SPECTRUM_MODE_BLACKBODY;
}

void ui_spec_rgb_c::execute() { row_of(this)->pick_rgb(); }

editor_spectrum_c::editor_spectrum_c(pblock_c* holder, pvalue_c* edited) : editor_panel_c(holder, edited) {
    // The command callbacks cast user_data back to this row, so it must name this panel for as
    // long as the commands live.
    for (cmd_ui_c* command : std::initializer_list<cmd_ui_c*>{&body, &rgb}) command->user_data = this;
    body.create(280, "", "");
    rgb.create(281, "", "");
    kelvin_button = std::make_unique<win32_button_c>(nullptr, &body);
    rgb_button = std::make_unique<win32_button_c>(nullptr, &rgb);
    live_spectrum_rows().add(this);
}

editor_spectrum_c::~editor_spectrum_c() {
    // The row leaves the live set first, so a drop arriving during teardown cannot find it.
    live_spectrum_rows().remove(this);
    // The buttons leave their commands before the commands go.
    kelvin_button.reset();
    rgb_button.reset();
}

spectrum_value_t* editor_spectrum_c::color() const {
    return value ? static_cast<spectrum_value_t*>(value->custom_data) : nullptr;
}

void editor_spectrum_c::create(void* new_instance, pwindow_t parent) {
    // A row without a colour record creates no windows at all.
    if (!color() || !create_panel(new_instance, parent)) return;
    row.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    auto* whole = new win32_hlist_c;
    layout_fill(whole, row.hwnd);
    attach(whole);
    swatch.create(instance, row.hwnd, "", OZMSDK_WND_CHILD);
    kelvin_button->create(instance, row.hwnd, "kelvin", 41);
    rgb_button->create(instance, row.hwnd, "rgb", 25);
    auto* line = new win32_hlist_c;
    layout_fill(line, nullptr);
    layout_fixed(line, kelvin_button->hwnd, 20);
    layout_fixed(line, rgb_button->hwnd, 20);
    layout_fill(line, nullptr);
    layout_fixed(line, swatch.hwnd, 18);
    layout_fixed(line, nullptr, 4);
    row.attach(line);
    swatch.owner_row = this;
    swatch.activate_dnd(true);
    // The spectrum is recomputed from the record before the swatch first shows it.
    color()->update_spectrum();
    show_color();
    repaint();
    for (HWND window : {row.hwnd, kelvin_button->hwnd, rgb_button->hwnd, swatch.hwnd}) win32_show(window, 1);
}

void editor_spectrum_c::enable(bool on) {
    for (HWND window : {kelvin_button->hwnd, rgb_button->hwnd, swatch.hwnd}) win32_enable(window, on);
}

void editor_spectrum_c::show_color() {
    const spectrum_value_t* c = color();
    // Modes up to blackbody show the computed spectrum; rgbsl and plain RGB show the packed rgb
    // value.
    if (c->mode <= SPECTRUM_MODE_BLACKBODY)
        swatch.set_spectrum(*c);
    else
        swatch.set_color(int32_t(c->rgb));
}

void editor_spectrum_c::repaint() {
    body.update_buttons();
    rgb.update_buttons();
    win32_invalidate(swatch.hwnd);
}

void editor_spectrum_c::drop_value(int32_t kind, const void* address) {
    spectrum_value_t* own = color();
    const spectrum_value_t* source = nullptr;
    if (kind == COLOR_DRAG_ROW) {
        const editor_spectrum_c* other = editor_spectrum_live(address);
        // A drop of the row onto itself gives no source, and so does an address missing from the
        // live set.
        if (other && other != this) source = other->color();
    } else if (kind == COLOR_DRAG_VALUE) {
        // A value address counts only when it equals some live row's colour. Failing that, it
        // counts when it names a colour still held by a live media pool.
        for (const editor_spectrum_c* other : live_spectrum_rows().all())
            if (other->color() == address) source = other->color();
        if (!source) source = media_pool_color_live(address);
    }
    if (!own || !source || source == own) return;
    // The whole record is copied, including mode, kelvin and rgb; the spectrum is then rebuilt
    // from it.
    std::memcpy(own, source, sizeof *own);
    own->update_spectrum();
    show_color();
    repaint();
}

void editor_spectrum_c::pick_rgb() {
    spectrum_value_t* c = color();
    if (!c) return;
    // The packed value keeps red in the lowest byte, so (10, 200, 30) is stored as 0x1EC80A.
    const rgb_t now{int32_t(c->rgb & 0xFF), int32_t((c->rgb >> 8) & 0xFF), int32_t((c->rgb >> 16) & 0xFF)};
    picker_rgb_c picker(now);
    spectrum_value_t before;
    std::memcpy(&before, c, sizeof before);
    // A modal result of 1 is acceptance; any other answer, such as the test's 2, leaves the record
    // as it was.
    if (picker.modal(instance, hwnd, PICKER_RGB_TITLE, PICKER_RGB_WIDTH, PICKER_RGB_HEIGHT, OZMSDK_DLG_STYLE_FIXED) ==
        1) {
        const rgb_t chosen = picker.color();
        c->rgb = uint32_t(chosen.r | chosen.g << 8 | chosen.b << 16);
        // Modes below plain RGB become rgbsl, while a plain RGB row stays plain.
        if (c->mode < SPECTRUM_MODE_PLAIN_RGB) c->mode = SPECTRUM_MODE_RGBSL;
        c->update_spectrum();
        swatch.set_color(int32_t(c->rgb));
    }
    repaint();
    report_if_changed(before);
}

void editor_spectrum_c::pick_kelvin() {
    spectrum_value_t* c = color();
    if (!c) return;
    picker_blackbody_c picker;
    spectrum_value_t before;
    std::memcpy(&before, c, sizeof before);
    // The picker opens at the row's current temperature.
    picker.tool.temperature = c->kelvin;
    if (picker.modal(instance, hwnd, PICKER_BLACKBODY_TITLE, PICKER_BLACKBODY_WIDTH, PICKER_BLACKBODY_HEIGHT,
                     OZMSDK_DLG_STYLE_FIXED) == 1) {
        c->kelvin = picker.tool.temperature;
        // Accepting a temperature makes the row blackbody whatever mode it had before.
        c->mode = SPECTRUM_MODE_BLACKBODY;
        c->update_spectrum();
        swatch.set_spectrum(*c);
    }
    repaint();
    report_if_changed(before);
}

// A cancelled pick, or one that chose what was there, is no change: the
// document stays as it was.
void editor_spectrum_c::report_if_changed(const spectrum_value_t& before) {
    const spectrum_value_t* now = color();
    // The whole record is compared bytewise. For example, accepting 128, 128, 128 on the grey
    // rgbsl row leaves every byte equal, so nothing is reported.
    if (now && std::memcmp(now, &before, sizeof before) != 0) notify_changed();
}
