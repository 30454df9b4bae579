#pragma once
// One user action with everything a toolbar shows of it: icon, caption,
// tooltip, whether it can run now and whether it shows as checked. The
// buttons that show a command ask it when they paint and run it when
// clicked; subclasses decide is_enabled, is_checked and execute.

#include <cstdint>

#include "foundation/list.h"
#include "foundation/str.h"

class img_c;
class win32_app_c;
class win32_wnd_c;

class cmd_ui_c {
public:
    cmd_ui_c();
    cmd_ui_c(const cmd_ui_c&) = delete;
    cmd_ui_c& operator=(const cmd_ui_c&) = delete;
    // Neither unregisters the command nor tells its buttons: the buttons
    // remove themselves first.
    virtual ~cmd_ui_c();

    virtual bool is_enabled();  // base true
    virtual bool is_checked();  // base false; a tool takes input only when checked
    virtual void execute();     // base does nothing

    // The icon becomes the toolkit icon icon_id, the caption a copy, the
    // tooltip a copy or, when null, the caption.
    void create(int32_t icon_id, const char* new_caption, const char* new_tooltip);

    void add_button(win32_wnd_c* button);
    void remove_button(win32_wnd_c* button);  // every entry of it
    void update_buttons();                     // repaints every button

    win32_app_c* application = nullptr;  // while registered with it
    list_c buttons;                      // win32_wnd_c* of the buttons showing the command; not owned
    img_c* icon = nullptr;               // owned, 32 x 32, or null
    void* user_data = nullptr;           // for the command's owner
    str_c caption;
    str_c tooltip;
    int32_t registrations = 0;  // outstanding registrations with the application
};
