#pragma once
// The Context page's frame-buffer commands: load and save the frame buffer
// (.dsi), save the developed image in 8, 16 or 32-bit form, clear the frame
// buffer, and the tonemapping commands (sync the preview settings into the
// full image, the info-tag and histogram overlays, reset the preview
// settings). Each is a process-wide command acting on the Context page that
// last gave it its face. Windows only, GUI thread.

#include <cstdint>

class cmd_ui_c;
class lx_context_page_c;

enum LX_CONTEXT_COMMAND : int32_t {
    LX_CMD_LOAD_DSI,
    LX_CMD_SAVE_DSI,
    LX_CMD_SAVE_RGB8,
    LX_CMD_SAVE_RGB16,
    LX_CMD_SAVE_RGB32F,
    LX_CMD_CLEAR_DSI,
    LX_CMD_SYNC_DSI,
    LX_CMD_INFO_TAG,
    LX_CMD_INFO_HST,
    LX_CMD_RESET_TMAP,
    LX_CONTEXT_COMMAND_COUNT,
};

cmd_ui_c& lx_context_command(LX_CONTEXT_COMMAND which);

// Gives every command its icon, caption and tooltip and makes the page the
// one they act on.
void lx_context_commands_bind(lx_context_page_c* page);
// The commands that act on the page act on none from now on.
void lx_context_commands_unbind(lx_context_page_c* page);

// The texts the commands show.
inline constexpr const char* LX_ASK_OVERWRITE_FRAME_BUFFER =
    "Do you really want to overwrite the current frame buffer?";
inline constexpr const char* LX_ASK_CLEAR_FRAME_BUFFER = "Do you really want to clear the current frame buffer?";
inline constexpr const char* LX_FRAME_BUFFER_NOT_LOADED = "The frame buffer could not be loaded";
inline constexpr const char* LX_FRAME_BUFFER_NOT_SAVED = "The frame buffer could not be saved";
inline constexpr const char* LX_IMAGE_NOT_SAVED = "The image could not be saved";

// How the commands ask and tell: a message box over the main window (or
// the page without the application), answered with the pressed button's
// id. Tests put a recorder here so that no box waits for a click.
struct lx_context_prompt_t {
    int32_t (*ask)(lx_context_page_c& page, const char* text, int32_t style);
};
lx_context_prompt_t& lx_context_prompt();
