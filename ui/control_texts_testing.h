#pragma once
// Test support: walks every shown child control below a window and measures
// each text it shows (captions, button and combo texts, labels, edit
// values, list titles and cells against their columns) in the control's
// own font against the room the control leaves for it (a button's caption
// as the button paints it, in the font it selects for it), and checks the
// control ends inside each window holding it and left of a given screen
// edge (a page's scroll bar). Returns one line per text that would show
// cut (a text value of a parameter panel that already has the panel's
// whole width scrolls instead: see text_value_has_all_the_room).

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/button.h"
#include "ui/cmd_ui.h"
#include "ui/combobox.h"
#include "ui/gdi.h"
#include "ui/gdi_text_log.h"
#include "ui/listbox.h"
#include "ui/output.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock_panel.h"
#include "ui/static.h"
#include "ui/theme.h"
#include "ui/wnd.h"

namespace control_texts {

inline int32_t text_width_in(HFONT font, const std::string& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return int32_t(size.cx);
}

inline int32_t text_width(HWND window, const std::string& text, HFONT fallback) {
    auto font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    return text_width_in(font ? font : fallback, text);
}

// The caption a button paints (empty when it paints none), with the font
// selected for it: the button paints into a memory context, so a button
// scrolled out of view paints too.
inline gdi_text_log_c::drawn_t painted_caption(win32_button_c& button) {
    HDC dc = CreateCompatibleDC(nullptr);
    gdi_text_log_c log;
    button.wm_paint(dc);
    DeleteDC(dc);
    if (log.drawn.empty()) return {nullptr, "", nullptr};
    return log.drawn.back();
}

inline std::string text_of_control(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

inline bool is_edit(HWND window) {
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    std::string lower(name);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower == "edit";
}

struct walk_t {
    HWND top;
    LONG right_limit;
    std::vector<std::string> cut;
};

// A text of width `needs` in a control with `room` pixels for it; strict:
// a text as wide as the room is already shortened by the control.
inline void check_room(walk_t& w, HWND window, const std::string& text, int32_t needs, int32_t room, bool strict) {
    if (text.empty()) return;
    if (strict ? needs < room : needs <= room) return;
    char id[32];
    std::snprintf(id, sizeof id, "%p", static_cast<void*>(window));
    w.cut.push_back("\"" + text + "\" needs " + std::to_string(needs) + " px, has " + std::to_string(room) +
                    " (window " + id + ")");
}

// The text ends at end (client x of the window); the window's foot lies
// inside each window holding it below the top one (which may scroll).
inline void check_holders(walk_t& w, HWND window, const std::string& text, int32_t end) {
    RECT client{};
    GetClientRect(window, &client);
    POINT edge{end, client.bottom};
    ClientToScreen(window, &edge);
    if (edge.x > w.right_limit) {
        w.cut.push_back("\"" + text + "\" ends " + std::to_string(edge.x - w.right_limit) +
                        " px under the page's scroll bar");
    }
    for (HWND holder = GetParent(window); holder; holder = holder == w.top ? nullptr : GetParent(holder)) {
        RECT area{};
        GetClientRect(holder, &area);
        MapWindowPoints(holder, HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
        if (edge.x > area.right) {
            w.cut.push_back("\"" + text + "\" ends " + std::to_string(edge.x - area.right) +
                            " px right of a window holding it");
            return;
        }
        if (holder != w.top && edge.y > area.bottom) {
            w.cut.push_back("\"" + text + "\" ends " + std::to_string(edge.y - area.bottom) +
                            " px below a window holding it");
            return;
        }
    }
}

// A text ending at end (content x) right of the list's visible width is
// cut there until the list is scrolled sideways.
inline void check_visible(walk_t& w, const std::string& text, int32_t end, int32_t visible) {
    if (end <= visible) return;
    w.cut.push_back("\"" + text + "\" ends " + std::to_string(end - visible) + " px right of its list's visible width");
}

// The list paints a column's title 5 px in, a cell's text 4 px in (the
// first text column's right of the row's icon) and shortens a text not
// narrower than its column less the icon and 8 px; the last column reaches
// the visible right edge. Each text shows within the visible width with
// the list unscrolled, but for a log's lines, which scroll sideways.
inline void measure_list(walk_t& w, const win32_listbox_c& list) {
    const uint32_t font = (list.list_flags & WIN32_LIST_FIXED_FONT) ? uint32_t(GDI_TEXT_FIXED) : 0u;
    const auto width_of = [&](const char* text) { return int32_t(gdi_text_extent(text, font).cx); };
    const int32_t visible = list.visible_width();
    const bool a_log = dynamic_cast<const win32_output_c*>(&list) != nullptr;
    int32_t x = 0;
    bool first_text = true;
    for (size_t c = 0; c < list.columns.size(); ++c) {
        const listbox_column_t& column = list.columns[c];
        const int32_t room = c + 1 == list.columns.size() ? std::max(column.width, visible - x) : column.width;
        const int32_t left = x;
        x += column.width;
        if (!(list.list_flags & WIN32_LIST_NO_HEADER)) {
            check_room(w, list.hwnd, column.title, width_of(column.title.c_str()), room - 5, false);
            check_visible(w, column.title, left + 5 + width_of(column.title.c_str()), visible);
        }
        if (column.kind != 0) continue;
        for (const auto& row : list.rows) {
            if (c >= row->texts.size()) continue;
            const bool icon = first_text && row->icon >= 0 && !(list.list_flags & WIN32_LIST_NO_ICONS);
            const char* text = row->texts[c].c_str() + listbox_line_style(row->texts[c].c_str()).skip;
            check_room(w, list.hwnd, text, width_of(text), room - (icon ? 20 : 0) - 8, true);
            if (!a_log) check_visible(w, text, left + 4 + (icon ? 20 : 0) + width_of(text), visible);
        }
        first_text = false;
    }
    // The columns scroll within the list; the list itself must show.
    if (!list.columns.empty()) check_holders(w, list.hwnd, list.columns[0].title, std::min(x, visible));
}

// A text value's edit box in a parameter panel whose layout already gives
// it the whole width of the panel, and which is still narrower than the
// text: there is no more room to give, so the value scrolls within the box
// (showing its start) and is not a cut text. Only text values get this
// leave: labels, captions, buttons, combo entries, numbers and list cells
// must still show whole.
inline bool text_value_has_all_the_room(HWND window) {
    const auto* panel = dynamic_cast<const win32_automation_c*>(win32_wnd_from_handle(GetParent(window)));
    if (!panel || !panel->block) return false;
    for (int32_t k = 0; k < panel->value_count; ++k) {
        const auto& main = panel->main_controls[size_t(k)];
        if (!main || main->hwnd != window) continue;
        const pvalue_c& value = *panel->block->value(k);
        return value.ctrl == PBLOCK_CTRL_EDIT && value.value.type() == PDATA_STRING &&
               size_t(k) < panel->placed.short_of_room.size() && panel->placed.short_of_room[size_t(k)];
    }
    return false;
}

inline void measure_control(walk_t& w, HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const HFONT normal = theme_font(THEME_FONT_NORMAL);
    win32_wnd_c* object = win32_wnd_from_handle(window);
    const std::string shown = text_of_control(window);
    if (is_edit(window) && shown.find_first_of("\\/") != std::string::npos) {
        // A path: one longer than its field shows its end, the file name
        // whole, as the field itself reports its characters.
        const std::string& text = shown;
        const auto margins = DWORD(SendMessageA(window, EM_GETMARGINS, 0, 0));
        const int32_t room = client.right - LOWORD(margins) - HIWORD(margins);
        const std::string name = text.substr(text.find_last_of("\\/") + 1);
        check_room(w, window, name, text_width(window, name, normal), room, false);
        const auto last = DWORD(SendMessageA(window, EM_POSFROMCHAR, WPARAM(text.size() - 1), 0));
        const int32_t end = int16_t(LOWORD(last)) + text_width(window, text.substr(text.size() - 1), normal);
        check_room(w, window, text + " (its end)", end, client.right - HIWORD(margins), false);
        check_holders(w, window, name, std::min<int32_t>(end, client.right));
        return;
    }
    if (is_edit(window)) {
        const std::string text = text_of_control(window);
        const auto margins = DWORD(SendMessageA(window, EM_GETMARGINS, 0, 0));
        const int32_t needs = text_width(window, text, normal);
        const int32_t room = client.right - LOWORD(margins) - HIWORD(margins);
        if (needs > room && text_value_has_all_the_room(window)) {
            // Scrolled within its box: the start shows (unless being typed
            // into) and the box itself lies inside the page.
            const auto first = int16_t(LOWORD(SendMessageA(window, EM_POSFROMCHAR, 0, 0)));
            if (GetFocus() != window && first != LOWORD(margins))
                w.cut.push_back("\"" + text + "\" does not show its start");
            check_holders(w, window, text, client.right);
            return;
        }
        check_room(w, window, text, needs, room, false);
        if (!text.empty()) check_holders(w, window, text, LOWORD(margins) + needs);
        return;
    }
    if (auto* button = dynamic_cast<win32_button_c*>(object)) {
        if (button->flags & WIN32_BUTTON_NO_CAPTION) return;
        std::string text = button->command ? button->command->caption.c_str() : text_of_control(window);
        std::erase(text, '&');
        if (text.empty()) return;
        // What the button paints, in the font it selects for it.
        const gdi_text_log_c::drawn_t painted = painted_caption(*button);
        if (painted.text != text) {
            w.cut.push_back("\"" + text + "\" shows as \"" + painted.text + "\"");
            return;
        }
        const bool flat = (button->flags & WIN32_BUTTON_FLAT) != 0;
        const int32_t frame = (button->flags & WIN32_BUTTON_FRAME) ? 1 : 0;
        // Flat buttons: caption right of a square icon; check boxes: 7 px
        // right of the 15-px box; push buttons: 7 px of edges.
        const int32_t room = flat ? client.right - client.bottom - 4
                             : button->is_check() ? client.right - frame - 15 - 7
                                                  : client.right - 7;
        check_room(w, window, text, text_width_in(painted.font, text), room, true);
        check_holders(w, window, text, client.right);
        return;
    }
    if (auto* list = dynamic_cast<win32_listbox_c*>(object)) {
        measure_list(w, *list);
        return;
    }
    if (auto* combo = dynamic_cast<win32_combobox_c*>(object)) {
        // The text starts 9 px in; the drop arrow takes the right 15.
        for (int32_t i = 0; i < combo->count(); ++i) {
            const std::string text = combo->entry(i);
            check_room(w, window, text, text_width(window, text, normal), client.right - 24, true);
        }
        if (combo->count() > 0) check_holders(w, window, combo->entry(0), client.right);
        return;
    }
    if (auto* label = dynamic_cast<win32_static_c*>(object)) {
        const std::string text = text_of_control(window);
        // A title starts right of its 20-px rule; a framed label 4 px
        // inside its 1-px frame.
        const int32_t used = (label->flags & WIN32_STATIC_FRAMED) ? 1 + 4 + 1
                             : (label->flags & (WIN32_STATIC_PLAIN | WIN32_STATIC_VALUE)) ? 0
                                                                                            : 20;
        const int32_t needs = text_width(window, text, normal);
        const size_t folder = text.find_last_of("\\/");
        if (folder != std::string::npos && needs > client.right - used) {
            // A path too long for the label: at least "...", the last
            // separator and the file name show.
            const std::string end = "..." + text.substr(folder);
            check_room(w, window, end, text_width(window, end, normal), client.right - used, false);
            check_holders(w, window, end, used + text_width(window, end, normal));
            return;
        }
        check_room(w, window, text, needs, client.right - used, false);
        const bool right = (label->flags & (WIN32_STATIC_RIGHT | WIN32_STATIC_CENTER)) != 0;
        if (!text.empty()) check_holders(w, window, text, right ? client.right : used + needs);
    }
}

inline BOOL CALLBACK measure_each(HWND window, LPARAM data) {
    if (IsWindowVisible(window)) measure_control(*reinterpret_cast<walk_t*>(data), window);
    return TRUE;
}

}  // namespace control_texts

// The lines of a walk, each on a line of its own, for a failure message.
inline std::string joined_cuts(const std::vector<std::string>& cut) {
    std::string all;
    for (const std::string& line : cut) all += "\n  " + line;
    return all;
}

// Every cut text below top; controls must end left of right_limit (screen
// x).
inline std::vector<std::string> cut_control_texts(HWND top, LONG right_limit) {
    control_texts::walk_t walk{top, right_limit, {}};
    EnumChildWindows(top, control_texts::measure_each, LPARAM(&walk));
    return walk.cut;
}
