/*
 * Gives the base command: always enabled, never checked, executing nothing. It owns an icon that
 * create replaces, and keeps a list of pointers to the buttons that show it. Entries are matched
 * by the stored pointer value.
 */
#include "ui/cmd_ui.h"

#include "foundation/image/img.h"
#include "ui/wnd.h"
#include "ui/wnd_calls.h"

cmd_ui_c::cmd_ui_c() : buttons(int32_t(sizeof(win32_wnd_c*))) {
    caption.set("");
    tooltip.set("");
}

cmd_ui_c::~cmd_ui_c() { delete icon; }

bool cmd_ui_c::is_enabled() { return true; }

bool cmd_ui_c::is_checked() { return false; }

void cmd_ui_c::execute() {}

void cmd_ui_c::create(int32_t icon_id, const char* new_caption, const char* new_tooltip) {
    auto* new_icon = new img_c;
    new_icon->create_icon(icon_id);
    delete icon;
    icon = new_icon;
    caption.set(new_caption);
    tooltip.set(new_tooltip ? new_tooltip : new_caption);
}

void cmd_ui_c::add_button(win32_wnd_c* button) { buttons.add(&button); }

void cmd_ui_c::remove_button(win32_wnd_c* button) {
    for (list_node_t* node = buttons.first; node;) {
        // Taken before a possible remove, so the walk continues past a removed node and catches
        // every duplicate.
        list_node_t* next = node->next;
        if (*static_cast<win32_wnd_c**>(node->data) == button) buttons.remove(node);
        node = next;
    }
}

void cmd_ui_c::update_buttons() {
    for (list_node_t* node = buttons.first; node; node = node->next)
        win32_invalidate((*static_cast<win32_wnd_c**>(node->data))->hwnd);
}
