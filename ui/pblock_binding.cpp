/*
 * Binds each value of a parameter block to Win32 controls, finding its main control and its
 * companion by id in the bound window. Binding a window fills combo lists and slider ranges, and
 * every update writes the value into both controls. WM_COMMAND, WM_NOTIFY and WM_HSCROLL handlers
 * turn user actions into new values. Most changes take the same path: store, pvalue_clamp, rewrite
 * the controls, then notify_changed on the block. The binding object passes each message to every
 * value of the block, and each per-value handler compares ids or handles so that only the owning
 * value reacts.
 */
#include "ui/pblock_binding.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "ui/app.h"
#include "ui/explorer.h"
#include "ui/file_dialog.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pcustom.h"
#include "ui/pblock/pexplorer.h"
#include "ui/wnd_calls.h"

namespace {

// Built as a function-local static, so the map exists on the first registration whatever the order
// of static initialisation.
std::map<const pcustom_c*, peditor_factory_t>& editor_factories() {
    static std::map<const pcustom_c*, peditor_factory_t> factories;
    return factories;
}

// The first call returns the size needed including the terminating null, because the input length
// is -1. The second call converts, and the resize drops that null: L"Save" gives n = 5 and "Save".
// A failed conversion gives an empty string.
std::string narrow(const wchar_t* text) {
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(size_t(n - 1));
    return out;
}

// Combo entries are added in list order, so a list index equals a position in list_texts; a null
// entry is added as empty text so that later indices stay aligned. A slider runs over 0..high-low,
// so a range of 10..110 becomes positions 0..100.
void init_control(pvalue_c* value, HWND control, PBLOCK_CTRL kind) {
    if (!control) return;
    if (kind == PBLOCK_CTRL_COMBO) {
        for (const char* text : value->list_texts) win32_send_message(control, CB_ADDSTRING, 0, LPARAM(text ? text : ""));
    } else if (kind == PBLOCK_CTRL_SLIDER && value->has_range()) {
        int32_t low = value->min->get_int();
        int32_t high = value->max->get_int();
        win32_send_message(control, TBM_SETRANGE, TRUE, MAKELPARAM(0, high - low));
        win32_send_message(control, TBM_SETPAGESIZE, 0, LPARAM(value->step ? value->step->get_int() : 1));
    }
}

// The offset between slider positions and values; without a minimum, positions and values are the
// same.
int32_t slider_min(const pvalue_c* value) { return value->min ? value->min->get_int() : 0; }

void update_control(pvalue_c* value, HWND control, PBLOCK_CTRL kind) {
    if (!control) return;
    switch (kind) {
    case PBLOCK_CTRL_EDIT:
        win32_set_window_text(control, value->value.get_text().c_str());
        // What the box shows now is the value's, not the user's typing.
        win32_send_message(control, EM_SETMODIFY, FALSE, 0);
        break;
    case PBLOCK_CTRL_TEXT: win32_set_window_text(control, value->value.get_text().c_str()); break;
    case PBLOCK_CTRL_CHECK: win32_send_message(control, BM_SETCHECK, value->value.get_int() != 0 ? 1 : 0, 0); break;
    // Loaded files are not clamped: the list shows an entry that exists.
    case PBLOCK_CTRL_COMBO: win32_send_message(control, CB_SETCURSEL, WPARAM(value->limited_int()), 0); break;
    case PBLOCK_CTRL_SLIDER:
        // Position is value minus minimum: a value of 50 with a minimum of 10 sits at 40.
        win32_send_message(control, TBM_SETPOS, TRUE, LPARAM(value->value.get_int() - slider_min(value)));
        break;
    default: break;
    }
}

// A text longer than the value holds is refused in a box over the window:
// the value and its controls keep what they had. True when stored.
bool store_text(pvalue_c* value, const char* text, HWND window) {
    // When the text is refused, the controls are rewritten from the unchanged value, which also
    // removes the over-long typing from the box.
    if (value->value.set_text(text)) return true;
    const str_c why("The text for \"%s\" has %d characters, more than the %d it holds: it keeps its text.",
                    value->name ? value->name : "", int(std::strlen(text)), int(pdata_text_max));
    win32_failure_box(window, why.c_str(), "Text too long");
    pvalue_update_controls(value, window);
    return false;
}

// What follows an accepted change from a dialog or an edit box.
void accept(pvalue_c* value, pblock_c* block, HWND window) {
    // Clamp first so the controls show the final number, and notify last so the listener sees that
    // number.
    pvalue_clamp(value);
    pvalue_update_controls(value, window);
    value->notify_changed(block);
}

// A box the user did not type into keeps its value exactly (the text shows
// it rounded) and reports nothing: passing through is no edit.
void on_edit_killfocus(pvalue_c* value, pblock_c* block, HWND window, HWND box, bool companion) {
    // update_control clears the modify flag whenever it writes, so a set flag here means the user
    // typed. Clearing it means leaving the box again without typing returns here.
    if (!box || !win32_send_message(box, EM_GETMODIFY, 0, 0)) return;
    win32_send_message(box, EM_SETMODIFY, FALSE, 0);
    const std::string typed = win32_window_text(box);
    if (!store_text(value, typed.c_str(), window)) return;
    // The box keeps what was typed when that is the value ("1.50" for 1.5);
    // a value clamped, or made of a text it could not take whole ("abc"
    // for 0), is written back, as nothing else writes an unchanged value.
    const bool clamped = pvalue_clamp(value);
    if (clamped || !value->value.read_whole_as(typed.c_str())) pvalue_update_controls(value, window);
    // When the box text was kept, no update ran, so the slider is moved here by hand: typing 100
    // with a minimum of 10 puts it at 90.
    if (companion && value->ctrl == PBLOCK_CTRL_SLIDER) {
        HWND slider = win32_get_dlg_item(window, value->ctrl_id);
        if (slider) {
            win32_send_message(slider, TBM_SETPOS, TRUE, LPARAM(value->value.get_int() - slider_min(value)));
            win32_invalidate(slider);
        }
    }
    // The report is sent even when the typed text equals the old value, because typing counts as
    // an edit.
    value->notify_changed(block);
}

void on_pick_folder(pvalue_c* value, pblock_c* block, HWND window) {
    char chosen[WIN32_FOLDER_PATH_SIZE];
    // A cancelled dialog or a refused path leaves the value alone and reports nothing.
    if (!win32_folder_dialog(window, chosen) || !store_text(value, chosen, window)) return;
    accept(value, block, window);
}

void on_pick_file(pvalue_c* value, pblock_c* block, HWND window, bool save) {
    // Without both an explorer type and a caption, pressing the picker does nothing.
    if (!value->explorer || !value->caption) return;
    win32_explorer_c* explorer = value->explorer->create_explorer();
    if (!explorer) return;
    // The dialog opens on the value's current text.
    explorer->file_name = value->value.get_text();
    std::string caption = narrow(value->caption);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    bool chosen = save ? explorer->save_dialog(instance, window, caption.c_str())
                       : explorer->open_dialog(instance, window, caption.c_str());
    if (chosen && store_text(value, explorer->path.c_str(), window)) accept(value, block, window);
    // The explorer is deleted after every dialog, whether a path was chosen or not; store_text has
    // already copied the path into the value by then.
    delete explorer;
}

void on_control_command(pvalue_c* value, pblock_c* block, HWND window, HWND control, PBLOCK_CTRL kind, int32_t code,
                        bool companion) {
    switch (kind) {
    case PBLOCK_CTRL_EDIT:
        if (code == EN_KILLFOCUS) on_edit_killfocus(value, block, window, control, companion);
        break;
    case PBLOCK_CTRL_CHECK:
        // The value takes the check state read back from the control, rather than toggling its
        // own.
        value->value.set_int(win32_send_message(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
        value->notify_changed(block);
        break;
    case PBLOCK_CTRL_COMBO:
        // Other combo notifications are ignored, so only a change of selection stores an index.
        if (code != CBN_SELCHANGE) break;
        value->value.set_int(int32_t(win32_send_message(control, CB_GETCURSEL, 0, 0)));
        value->notify_changed(block);
        break;
    // A press holds no value: what it leads to reports its own changes.
    case PBLOCK_CTRL_BUTTON: value->notify_listener(block); break;
    case PBLOCK_CTRL_PICK_FOLDER: on_pick_folder(value, block, window); break;
    case PBLOCK_CTRL_PICK_OPEN: on_pick_file(value, block, window, false); break;
    case PBLOCK_CTRL_PICK_SAVE: on_pick_file(value, block, window, true); break;
    default: break;
    }
}

}  // namespace

// For a range of 1..1000, 5000 becomes 1000 and the call returns true, while 20 returns false. NaN
// needs its own test because v < low and v > high are both false for NaN; it becomes low, and
// since NaN never equals itself, the call returns true.
bool pvalue_clamp(pvalue_c* value) {
    if (!value->has_range()) return false;
    if (value->value.type() == PDATA_INT) {
        int32_t v = value->value.get_int();
        int32_t low = value->min->get_int(), high = value->max->get_int();
        int32_t clamped = v < low ? low : v > high ? high : v;
        if (clamped == v) return false;
        value->value.set_int(clamped);
        return true;
    }
    if (value->value.type() == PDATA_FLOAT) {
        float v = value->value.get_float();
        float low = value->min->get_float(), high = value->max->get_float();
        float clamped = std::isnan(v) || v < low ? low : v > high ? high : v;
        if (clamped == v) return false;
        value->value.set_float(clamped);
        return true;
    }
    return false;
}

void pvalue_init_controls(pvalue_c* value, HWND window) {
    if (!window) return;
    // When no control exists for an id, the null handle is skipped by init_control.
    init_control(value, win32_get_dlg_item(window, value->ctrl_id), value->ctrl);
    init_control(value, win32_get_dlg_item(window, value->companion_id), value->companion);
}

void pvalue_update_controls(pvalue_c* value, HWND window) {
    if (!window) return;
    update_control(value, win32_get_dlg_item(window, value->ctrl_id), value->ctrl);
    update_control(value, win32_get_dlg_item(window, value->companion_id), value->companion);
}

void pvalue_on_command(pvalue_c* value, pblock_c* block, HWND window, WPARAM wparam) {
    // In WM_COMMAND, the low word carries the control id and the high word the notification code.
    int32_t id = LOWORD(wparam);
    int32_t code = HIWORD(wparam);
    if (value->ctrl != PBLOCK_CTRL_NONE && id == value->ctrl_id) {
        on_control_command(value, block, window, win32_get_dlg_item(window, id), value->ctrl, code, false);
    } else if (value->companion != PBLOCK_CTRL_NONE && id == value->companion_id) {
        // The companion flag tells the edit handler that a slider may need moving too.
        on_control_command(value, block, window, win32_get_dlg_item(window, id), value->companion, code, true);
    }
}

void pvalue_on_notify(pvalue_c* value, pblock_c* block, HWND window, int32_t id, const NMHDR* header) {
    // Only a spinner whose main control sent UDN_DELTAPOS reacts to this message.
    if (value->ctrl != PBLOCK_CTRL_SPINNER || id != value->ctrl_id || !header || header->code != UDN_DELTAPOS) return;
    int32_t delta = reinterpret_cast<const NMUPDOWN*>(header)->iDelta;
    if (value->value.type() == PDATA_INT) {
        int64_t s = value->step ? value->step->get_int() : 1;
        // The delta is subtracted, so a delta of -1 moves up: 256 with a step of 32 becomes 288.
        // The sum is taken in 64 bits and cut to int32 before accept clamps it to the range: a
        // delta of -1000 gives 32256, which then becomes 4096.
        int64_t v = int64_t(value->value.get_int()) - int64_t(delta) * s;
        value->value.set_int(int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v));
    } else if (value->value.type() == PDATA_FLOAT) {
        float s = value->step ? value->step->get_float() : 1.0f;
        // The float path has no overflow guard of its own; accept's clamp applies the range.
        value->value.set_float(value->value.get_float() - float(delta) * s);
    }
    accept(value, block, window);
}

void pvalue_on_scroll(pvalue_c* value, pblock_c* block, HWND window, HWND control, WPARAM request) {
    // WM_HSCROLL carries the control's handle, not its id, so the handle found for ctrl_id is
    // compared with it.
    if (value->ctrl != PBLOCK_CTRL_SLIDER || !control || win32_get_dlg_item(window, value->ctrl_id) != control) return;
    int32_t code = LOWORD(request);
    // The closing messages of a drag and the echo of TBM_SETPOS.
    if (code == TB_THUMBPOSITION || code == TB_ENDTRACK) return;
    // Position plus minimum: 40 with a minimum of 10 gives 50.
    value->value.set_int(int32_t(win32_send_message(control, TBM_GETPOS, 0, 0)) + slider_min(value));
    accept(value, block, window);
}

void win32_pblock_binding_c::set_window(pblock_c* block, HWND window) {
    // Lists and ranges are filled only when the window changes, so a second bind to the same
    // window does not add the combo entries again. Updates run every time.
    if (block->window != window) {
        block->window = window;
        for (int32_t i = 0; i < block->value_count(); i++) pvalue_init_controls(block->value(i), window);
    }
    for (int32_t i = 0; i < block->value_count(); i++) pvalue_update_controls(block->value(i), window);
}

void win32_pblock_binding_c::on_command(pblock_c* block, HWND window, WPARAM wparam, LPARAM) {
    // Every value sees every message, and the per-value handlers pick out their own ids.
    for (int32_t i = 0; i < block->value_count(); i++) pvalue_on_command(block->value(i), block, window, wparam);
}

void win32_pblock_binding_c::on_notify(pblock_c* block, HWND window, int32_t id, NMHDR* header) {
    for (int32_t i = 0; i < block->value_count(); i++) pvalue_on_notify(block->value(i), block, window, id, header);
}

void win32_pblock_binding_c::on_scroll(pblock_c* block, HWND window, HWND control, WPARAM request) {
    for (int32_t i = 0; i < block->value_count(); i++)
        pvalue_on_scroll(block->value(i), block, window, control, request);
}

void win32_pblock_binding_c::update_controls(pvalue_c* value, pwindow_t window) {
    pvalue_update_controls(value, static_cast<HWND>(window));
}

peditor_c* win32_pblock_binding_c::create_editor(const pcustom_c* type, pblock_c* block, pvalue_c* value) {
    auto found = editor_factories().find(type);
    // Returns null when no factory has been registered for the type.
    return found == editor_factories().end() ? nullptr : found->second(block, value);
}

win32_pblock_binding_c& win32_pblock_binding() {
    // One static instance serves as both the window core's binding and the model's toolkit.
    static win32_pblock_binding_c binding;
    return binding;
}

void win32_pblock_binding_install() {
    win32_block_binding_install(&win32_pblock_binding());
    pblock_ui_install(&win32_pblock_binding());
}

void win32_register_editor(const pcustom_c* type, peditor_factory_t factory) {
    // A null factory removes the type's entry instead of storing null.
    if (factory)
        editor_factories()[type] = factory;
    else
        editor_factories().erase(type);
}
