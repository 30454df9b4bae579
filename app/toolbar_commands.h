#pragma once
// The main toolbar's commands, reachable for the tests, and how the theme
// commands store the setting and tell the user that it takes effect only
// after a restart. Windows only.

#include <cstdint>

class cmd_ui_c;
class win32_app_c;

enum LX_MAIN_COMMAND : int32_t {
    LX_CMD_LOAD,
    LX_CMD_SAVE,
    LX_CMD_ARCHIVE,
    LX_CMD_BACKGROUND,
    LX_CMD_FOREGROUND,
    LX_CMD_DARK,
    LX_CMD_LIGHT,
    LX_CMD_ABOUT,
    LX_CMD_COUNT,
};

// The command's single instance; it lives until the program ends.
cmd_ui_c& lx_main_command(LX_MAIN_COMMAND which);

inline constexpr const char* LX_THEME_RESTART_TEXT =
    "You must restart the application in order to apply the new UI theme";

// Where the theme commands write and how they tell: the program keeps
// LX_REGISTRY_KEY and the application's message box; tests put a key of
// their own and a recorder here, so no box waits for a click.
struct lx_theme_store_t {
    const char* app_key;
    int32_t (*tell)(win32_app_c& app, const char* text);
};
lx_theme_store_t& lx_theme_store();
