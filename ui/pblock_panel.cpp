#include "ui/pblock_panel.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "ui/button.h"
#include "ui/combobox.h"
#include "ui/editbox.h"
#include "ui/gdi.h"
#include "ui/layout.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pblock_shown.h"
#include "ui/pblock/pcustom.h"
#include "ui/pblock/peditor.h"
#include "ui/plate_cell.h"
#include "ui/slider.h"
#include "ui/spinner.h"
#include "ui/wnd_calls.h"

namespace {

// A made control, or null when its window could not be made.
template <class T>
std::unique_ptr<win32_wnd_c> made(std::unique_ptr<T> control, bool created) {
    if (!created) return nullptr;
    return control;
}

std::unique_ptr<win32_wnd_c> make_edit(HINSTANCE instance, HWND parent, const pvalue_c& value) {
    auto box = std::make_unique<win32_editbox_c>();
    bool ok = box->create(instance, parent, value.value.get_text().c_str(), 0);
    return made(std::move(box), ok);
}

std::unique_ptr<win32_wnd_c> make_text(HINSTANCE instance, HWND parent, const char* text, int32_t static_flags) {
    auto label = std::make_unique<win32_static_c>();
    bool ok = label->create(instance, parent, text, static_flags);
    return made(std::move(label), ok);
}

std::unique_ptr<win32_wnd_c> make_button(HINSTANCE instance, HWND parent, const char* caption, int32_t button_flags) {
    auto button = std::make_unique<win32_button_c>();
    bool ok = button->create(instance, parent, caption, button_flags);
    return made(std::move(button), ok);
}

bool is_picker(PBLOCK_CTRL kind) {
    return kind == PBLOCK_CTRL_PICK_FOLDER || kind == PBLOCK_CTRL_PICK_OPEN || kind == PBLOCK_CTRL_PICK_SAVE;
}

struct kinds_t {
    PBLOCK_CTRL main, companion;
    bool operator==(const kinds_t&) const = default;
};

// The controls the panel makes for a value: an edit box for a kind it does
// not know; beside a slider an edit box, beside a spinner an edit box or a
// text, beside a picker a text or, for a row that asks for one, an edit
// box; no companion for the other kinds.
kinds_t panel_kinds(const pvalue_c& value) {
    const PBLOCK_CTRL main =
        value.ctrl < PBLOCK_CTRL_CHECK || value.ctrl > PBLOCK_CTRL_CUSTOM ? PBLOCK_CTRL_EDIT : value.ctrl;
    if (main == PBLOCK_CTRL_SLIDER) return {main, PBLOCK_CTRL_EDIT};
    if (main == PBLOCK_CTRL_SPINNER)
        return {main, value.companion == PBLOCK_CTRL_TEXT ? PBLOCK_CTRL_TEXT : PBLOCK_CTRL_EDIT};
    if (is_picker(main)) return {main, value.companion == PBLOCK_CTRL_EDIT ? PBLOCK_CTRL_EDIT : PBLOCK_CTRL_TEXT};
    return {main, PBLOCK_CTRL_NONE};
}

bool same_text(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

bool same_holder(const pdata_c* a, const pdata_c* b) {
    if (!a || !b) return !a && !b;
    return a->type() == b->type() && same_text(a->get_text().c_str(), b->get_text().c_str());
}

// Values of one definition: the same controls, texts, lists and ranges.
bool same_form(const pvalue_c& a, const pvalue_c& b) {
    if (panel_kinds(a) != panel_kinds(b) || a.value.type() != b.value.type() || a.custom != b.custom) return false;
    if (!same_text(a.name, b.name) || !same_text(a.units, b.units) || a.width != b.width || a.mask != b.mask)
        return false;
    if (a.explorer != b.explorer || std::wcscmp(a.caption ? a.caption : L"", b.caption ? b.caption : L"") != 0)
        return false;
    if (!same_holder(a.min.get(), b.min.get()) || !same_holder(a.max.get(), b.max.get()) ||
        !same_holder(a.step.get(), b.step.get()))
        return false;
    return std::equal(a.list_texts.begin(), a.list_texts.end(), b.list_texts.begin(), b.list_texts.end(), same_text);
}

// True when the control moved (unpainted: the panel repaints once all have).
bool move_to(win32_wnd_c* control, const automation_box_t& box) {
    return control && win32_move_unpainted(control->hwnd, box.x, box.y, box.w, box.h);
}

void show(win32_wnd_c* control) {
    if (control) win32_show(control->hwnd, 1);
}

void scroll_to_char(HWND box, WPARAM at) {
    win32_send_message(box, EM_SETSEL, at, LPARAM(at));
    win32_send_message(box, EM_SCROLLCARET, 0, 0);
}

// An edit box keeps its scroll when it is moved or widened: a value shows
// from its start again. The box being typed into keeps its selection, and
// its caret stays in view.
void show_value_start(HWND box) {
    if (!box) return;
    DWORD start = 0, end = 0;
    win32_send_message(box, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    scroll_to_char(box, 0);
    if (GetFocus() != box) return;
    win32_send_message(box, EM_SETSEL, start, LPARAM(end));
    win32_send_message(box, EM_SCROLLCARET, 0, 0);
}

// A path longer than its field shows its end, where the file name is; one
// that fits shows whole.
void show_path_end(win32_wnd_c* field) {
    if (!field) return;
    scroll_to_char(field->hwnd, 0);
    scroll_to_char(field->hwnd, WPARAM(GetWindowTextLengthA(field->hwnd)));
}

}  // namespace

win32_automation_c::~win32_automation_c() { clear(); }

bool win32_automation_c::create(HINSTANCE new_instance, HWND parent, pblock_c* new_block, int32_t new_flags) {
    flags = new_flags;
    instance = new_instance;
    if (!win32_wnd_c::create(new_instance, parent, "", OZMSDK_WND_CHILD)) return false;
    change_pblock(new_block);
    return true;
}

void win32_automation_c::clear() {
    // Editors first: their windows live inside the hosts.
    editors.clear();
    main_controls.clear();
    companions.clear();
    units_labels.clear();
    title.reset();
    row_labels.clear();
    if (hwnd) attach_pblock(nullptr);
    // The block no longer has controls here: other controls may take the ids.
    if (block && block->window == hwnd) block->window = nullptr;
    block = nullptr;
    value_count = row_count = 0;
    label_width = 0;
}

void win32_automation_c::change_pblock(pblock_c* new_block) {
    clear();
    if (new_block) {
        block = new_block;
        value_count = block->value_count();
        row_count = block->row_count();
        // A block seen for the first time here gets its lists and ranges filled.
        block->window = nullptr;
        units_labels.resize(size_t(value_count));
        editors.resize(size_t(value_count));
        main_controls.resize(size_t(value_count));
        companions.resize(size_t(value_count));
        if (!(flags & WIN32_AUTOMATION_NO_TITLE)) {
            title = std::make_unique<win32_static_c>();
            if (!title->create(instance, hwnd, block->description ? block->description : "", 0)) title.reset();
        }
        for (int32_t row = 0; row < row_count; row++) {
            const prow_c* r = block->row(row);
            const pvalue_c* first = block->value(r->first);
            const char* text = r->labelled ? r->label.c_str() : first && first->name ? first->name : "";
            auto label = std::make_unique<win32_static_c>();
            if (!label->create(instance, hwnd, text, WIN32_STATIC_PLAIN | WIN32_STATIC_RIGHT)) label.reset();
            if (label) label->on_click = [this, row] { focus_box(block->row(row)->first, block->row_end(row)); };
            row_labels.push_back(std::move(label));
            label_width = std::max(label_width, int32_t(gdi_text_extent(text).cx) + 4);
        }
        build_controls();
        filling = true;
        attach_pblock(block);
        filling = false;
        uint64_t size = win32_client_size(hwnd);
        arrange(int32_t(size & 0xFFFFFFFF));
        show(title.get());
        for (auto& label : row_labels) show(label.get());
        for (int32_t k = 0; k < value_count; k++) {
            show(main_controls[size_t(k)].get());
            show(companions[size_t(k)].get());
            show(units_labels[size_t(k)].get());
            if (editors[size_t(k)]) editors[size_t(k)]->show();
        }
    }
    win32_invalidate(hwnd);
}

void win32_automation_c::build_controls() {
    int32_t id = WIN32_AUTOMATION_FIRST_ID;
    for (int32_t k = 0; k < value_count; k++) {
        pvalue_c& value = *block->value(k);
        const kinds_t kinds = panel_kinds(value);
        value.ctrl = kinds.main;
        value.companion = kinds.companion;
        std::unique_ptr<win32_wnd_c> main, companion;
        switch (value.ctrl) {
        case PBLOCK_CTRL_CHECK: main = make_button(instance, hwnd, "", WIN32_BUTTON_CHECK); break;
        case PBLOCK_CTRL_COMBO: {
            auto combo = std::make_unique<win32_combobox_c>();
            bool ok = combo->create(instance, hwnd, "", OZMSDK_WND_CHILD);
            main = made(std::move(combo), ok);
            break;
        }
        case PBLOCK_CTRL_TEXT: main = make_text(instance, hwnd, "", WIN32_STATIC_PLAIN); break;
        case PBLOCK_CTRL_SLIDER: {
            auto slider = std::make_unique<win32_slider_c>();
            bool ok = slider->create(instance, hwnd, WIN32_SLIDER_TICKS);
            main = made(std::move(slider), ok);
            companion = make_edit(instance, hwnd, value);
            break;
        }
        case PBLOCK_CTRL_BUTTON: main = make_button(instance, hwnd, "...", 0); break;
        case PBLOCK_CTRL_PICK_FOLDER:
        case PBLOCK_CTRL_PICK_OPEN:
        case PBLOCK_CTRL_PICK_SAVE: {
            main = make_button(instance, hwnd, "...", 0);
            // Shown in an edit control. What is typed there is taken, as
            // an edit box's, only for a row that asks for an edit box.
            auto text = std::make_unique<win32_static_c>();
            bool ok = text->win32_wnd_c::create(instance, hwnd, value.value.get_text().c_str(), OZMSDK_WND_EDIT);
            companion = made(std::move(text), ok);
            break;
        }
        case PBLOCK_CTRL_SPINNER: {
            auto spinner = std::make_unique<win32_spinner_c>();
            bool ok = spinner->create(instance, hwnd);
            main = made(std::move(spinner), ok);
            if (value.companion == PBLOCK_CTRL_TEXT)
                companion = make_text(instance, hwnd, value.value.get_text().c_str(), WIN32_STATIC_PLAIN);
            else
                companion = make_edit(instance, hwnd, value);
            break;
        }
        case PBLOCK_CTRL_CUSTOM: {
            auto host = std::make_unique<win32_wnd_c>();
            bool ok = host->create(instance, hwnd, "", OZMSDK_WND_CHILD);
            main = made(std::move(host), ok);
            make_editor(k, main.get());
            break;
        }
        default: main = make_edit(instance, hwnd, value); break;
        }
        const bool paired = value.companion != PBLOCK_CTRL_NONE;
        value.ctrl_id = id++;
        if (main) win32_set_ctrl_id(main->hwnd, value.ctrl_id);
        if (paired) {
            value.companion_id = id++;
            if (companion) win32_set_ctrl_id(companion->hwnd, value.companion_id);
        }
        if (automation_has_units(value)) {
            int32_t units_flags = value.ctrl == PBLOCK_CTRL_CHECK ? WIN32_STATIC_PLAIN : WIN32_STATIC_VALUE;
            auto units = std::make_unique<win32_static_c>();
            units->on_click = [this, k] { focus_box(k, k + 1); };
            if (units->create(instance, hwnd, value.units, units_flags)) units_labels[size_t(k)] = std::move(units);
        }
        main_controls[size_t(k)] = std::move(main);
        companions[size_t(k)] = std::move(companion);
    }
}

void win32_automation_c::make_editor(int32_t k, win32_wnd_c* host) {
    pvalue_c& value = *block->value(k);
    editors[size_t(k)].reset(host && value.custom ? value.custom->create_editor(block, &value) : nullptr);
    if (editors[size_t(k)]) editors[size_t(k)]->create(instance, host->hwnd);
}

bool win32_automation_c::can_show(const pblock_c& other) const {
    if (!block || other.value_count() != value_count || other.row_count() != row_count) return false;
    if (!same_text(block->description, other.description)) return false;
    for (int32_t row = 0; row < row_count; row++) {
        const prow_c &a = *block->row(row), &b = *other.row(row);
        if (a.first != b.first || a.labelled != b.labelled || !same_text(a.label.c_str(), b.label.c_str())) return false;
    }
    for (int32_t k = 0; k < value_count; k++)
        if (!same_form(*block->value(k), *other.value(k))) return false;
    return true;
}

bool win32_automation_c::show_block(pblock_c* next) {
    if (!next || !can_show(*next)) return false;
    if (next == block) return true;
    // What the controls show now: only those whose values differ are written.
    const pblock_shown_c shown(*block);
    for (int32_t k = 0; k < value_count; k++) {
        const pvalue_c& from = *block->value(k);
        pvalue_c& to = *next->value(k);
        to.ctrl = from.ctrl;
        to.companion = from.companion;
        to.ctrl_id = from.ctrl_id;
        to.companion_id = from.companion_id;
    }
    attach_pblock(nullptr);
    if (block->window == hwnd) block->window = nullptr;
    block = next;
    // Custom editors show the new value in their windows where they can;
    // the others are made anew in their hosts.
    for (int32_t k = 0; k < value_count; k++) {
        if (!editors[size_t(k)] || editors[size_t(k)]->show_value(block, block->value(k))) continue;
        make_editor(k, main_controls[size_t(k)].get());
        if (!editors[size_t(k)]) continue;
        editors[size_t(k)]->resize(placed.mains[size_t(k)].w, placed.mains[size_t(k)].h);
        editors[size_t(k)]->show();
    }
    // Bound as the old block was: attached to the window, its lists and
    // ranges those already filled in.
    block->window = hwnd;
    pblock_c* bound = block;
    listeners.add(&bound);
    shown.refresh_changed(*block);
    return true;
}

automation_layout_t win32_automation_c::layout_for(int32_t width) const {
    auto units_width = [](const pvalue_c& value) { return int32_t(gdi_text_extent(value.units).cx); };
    // The narrowest column in which the value's texts show whole, from the
    // placements of the layout.
    auto room_of = [](const std::unique_ptr<win32_wnd_c>& control) {
        return control ? win32_text_room(control->hwnd) : 0;
    };
    auto least_width = [&](int32_t k) -> int32_t {
        const pvalue_c& value = *block->value(k);
        const int32_t u = automation_has_units(value) ? (units_width(value) + 3) / 4 * 4 : 0;
        switch (value.ctrl) {
        case PBLOCK_CTRL_CHECK: return automation_has_units(value) ? 20 + units_width(value) : 0;
        case PBLOCK_CTRL_SPINNER: return room_of(companions[size_t(k)]) + u + 15;
        case PBLOCK_CTRL_EDIT:
        case PBLOCK_CTRL_TEXT: return room_of(main_controls[size_t(k)]) + 4;
        case PBLOCK_CTRL_COMBO: {
            const auto* combo = dynamic_cast<const win32_combobox_c*>(main_controls[size_t(k)].get());
            return combo ? combo->least_width() : 0;
        }
        case PBLOCK_CTRL_CUSTOM: return editors[size_t(k)] ? editors[size_t(k)]->least_width() : 0;
        default: return 0;
        }
    };
    return automation_layout(*block, width, label_width, title != nullptr, units_width, least_width);
}

void win32_automation_c::arrange(int32_t width) {
    if (!block) {
        placed = {};
        inner_h = 0;
        return;
    }
    placed = layout_for(width);
    // Every control moves first; then the boxes scroll their texts; then
    // the panel paints once, never with a row half placed.
    bool moved = move_to(title.get(), placed.title);
    for (int32_t row = 0; row < row_count; row++)
        moved |= move_to(row_labels[size_t(row)].get(), placed.labels[size_t(row)]);
    for (int32_t k = 0; k < value_count; k++) {
        moved |= move_to(main_controls[size_t(k)].get(), placed.mains[size_t(k)]);
        moved |= move_to(companions[size_t(k)].get(), placed.companions[size_t(k)]);
        moved |= move_to(units_labels[size_t(k)].get(), placed.units[size_t(k)]);
    }
    for (int32_t k = 0; k < value_count; k++) {
        if (editors[size_t(k)]) editors[size_t(k)]->resize(placed.mains[size_t(k)].w, placed.mains[size_t(k)].h);
        if (is_picker(block->value(k)->ctrl))
            show_path_end(companions[size_t(k)].get());
        else
            show_value_start(box_of(k));
    }
    if (moved) win32_repaint_with_children(hwnd);
    const int32_t was = inner_h;
    inner_h = placed.inner_height;
    // Told later, once the parent's layout is not placing this panel.
    if (inner_h != was && hwnd) PostMessageA(hwnd, WIN32_AUTOMATION_HEIGHT_CHANGED, 0, 0);
}

void win32_automation_c::refit() {
    if (!block || !hwnd) return;
    const int32_t width = int32_t(win32_client_size(hwnd) & 0xFFFFFFFF);
    if (layout_for(width) == placed) return;
    arrange(width);
    win32_invalidate(hwnd);
}

HWND win32_automation_c::box_of(int32_t k) const {
    if (!block || k < 0 || k >= value_count) return nullptr;
    const pvalue_c& value = *block->value(k);
    const win32_wnd_c* box = value.ctrl == PBLOCK_CTRL_EDIT        ? main_controls[size_t(k)].get()
                             : value.companion == PBLOCK_CTRL_EDIT ? companions[size_t(k)].get()
                                                                   : nullptr;
    return box ? box->hwnd : nullptr;
}

void win32_automation_c::focus_box(int32_t first, int32_t end) {
    for (int32_t k = first; k < std::min(end, value_count); k++) {
        const HWND box = box_of(k);
        if (!box || !IsWindowEnabled(box)) continue;
        SetFocus(box);
        win32_send_message(box, EM_SETSEL, 0, -1);
        return;
    }
    SetFocus(hwnd);
}

void win32_automation_c::tell_parent_height() {
    const HWND parent = GetParent(hwnd);
    win32_wnd_c* holder = parent ? win32_wnd_from_handle(parent) : nullptr;
    if (!holder || !holder->layout) return;
    bool changed = false;
    for (list_node_t* node = holder->layout->items.first; node; node = node->next) {
        auto* item = static_cast<win32_layout_item_t*>(node->data);
        if (item->window != hwnd || !(item->flags & WIN32_LAYOUT_FIXED_HEIGHT) || item->height == inner_h) continue;
        item->height = inner_h;
        changed = true;
    }
    // The parent places its items again as for a new size.
    if (!changed) return;
    const uint64_t size = win32_client_size(parent);
    SendMessageA(parent, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size & 0xFFFF, (size >> 32) & 0xFFFF));
}

void win32_automation_c::enable(bool all, int32_t mask) {
    bool any = false;
    std::vector<bool> on(static_cast<size_t>(value_count), false);
    for (int32_t k = 0; k < value_count; k++) {
        on[size_t(k)] = all || (mask & block->value(k)->mask) != 0;
        any = any || on[size_t(k)];
        for (win32_wnd_c* control : {main_controls[size_t(k)].get(), companions[size_t(k)].get(),
                                     static_cast<win32_wnd_c*>(units_labels[size_t(k)].get())}) {
            if (control) win32_enable(control->hwnd, on[size_t(k)]);
        }
        if (editors[size_t(k)]) editors[size_t(k)]->enable(on[size_t(k)]);
    }
    for (int32_t row = 0; row < row_count; row++) {
        bool row_on = false;
        for (int32_t k = block->row(row)->first; k < std::min(block->row_end(row), value_count); k++)
            row_on = row_on || on[size_t(k)];
        if (row_labels[size_t(row)]) win32_enable(row_labels[size_t(row)]->hwnd, row_on);
    }
    if (title) win32_enable(title->hwnd, any);
    win32_enable(hwnd, any);
}

void win32_automation_c::wm_paint(HDC dc) {
    RECT area{};
    GetClientRect(hwnd, &area);
    gdi_fill(dc, area, 1);
    if (!block || !win32_is_enabled(hwnd)) return;
    // A text set without a notice (a value shown in a static) may need
    // another layout: made after the paint, which moves no control.
    if (!refit_posted && layout_for(area.right) != placed)
        refit_posted = PostMessageA(hwnd, WIN32_AUTOMATION_REFIT, 0, 0) != 0;
    for (const automation_box_t& frame : placed.frames) {
        if (frame.w <= 0) continue;
        plate_draw_cell(dc, PLATE_BUTTON, 0, RECT{frame.x, frame.y, frame.x + frame.w, frame.y + frame.h});
    }
}

void win32_automation_c::wm_size(int32_t, int32_t width, int32_t) {
    arrange(width);
    win32_invalidate(hwnd);
}

void win32_automation_c::wm_command(int32_t code, int32_t id) {
    if (!block) return;
    if (code == EN_CHANGE) {
        if (filling) return;  // the panel is arranged once they are filled
        refit();
        for (int32_t k = 0; k < value_count; k++) {
            const pvalue_c& value = *block->value(k);
            if (is_picker(value.ctrl) && value.companion_id == id) show_path_end(companions[size_t(k)].get());
        }
        return;
    }
    if (code != EN_KILLFOCUS) return;
    // The box scrolled to keep the caret in view while it was typed into;
    // left, it shows its value from the start again (a path its end).
    for (int32_t k = 0; k < value_count; k++) {
        const pvalue_c& value = *block->value(k);
        if (is_picker(value.ctrl)) {
            if (value.companion_id == id) show_path_end(companions[size_t(k)].get());
            continue;
        }
        const HWND box = box_of(k);
        if (box && GetDlgCtrlID(box) == id) show_value_start(box);
    }
}

LRESULT win32_automation_c::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WIN32_AUTOMATION_HEIGHT_CHANGED: tell_parent_height(); return 1;
    case WIN32_AUTOMATION_REFIT:
        refit_posted = false;
        refit();
        return 1;
    default: return win32_wnd_c::on_message(message, wparam, lparam);
    }
}

void win32_automation_c::wm_enable(bool) { win32_invalidate(hwnd); }

void win32_automation_c::wm_destroy() {
    // Gone with its parent: the block must not keep the dead handle.
    if (block && block->window == hwnd) block->window = nullptr;
}
