#pragma once
// The material editor's thirteen commands: process-wide, each acting on
// the editor whose toolbars were built last (none once it is gone).

#include <cstdint>

#include "ui/cmd_ui.h"

class material_editor_c;
class trace_c;

enum MATERIAL_COMMAND : int32_t {
    MAT_CMD_RESET, MAT_CMD_LOAD, MAT_CMD_SAVE, MAT_CMD_SAVE_AS, MAT_CMD_ARCHIVE,
    MAT_CMD_START, MAT_CMD_POPUP, MAT_CMD_STOP,
    MAT_CMD_ADD, MAT_CMD_DELETE, MAT_CMD_CLONE,
    MAT_CMD_BASIC, MAT_CMD_EMITTER,
    MAT_CMD_COUNT
};

cmd_ui_c* material_command(int32_t which);
// Gives every command its icon, caption and tooltip again and the editor.
void material_commands_attach(material_editor_c* editor);
// Commands that act on the editor act on nobody from now on.
void material_commands_detach(const material_editor_c* editor);

// The archive worker's part: the material under its library file name and
// every bitmap its active maps use under "maps/", into zip_path.
void material_editor_archive(material_editor_c& editor, const char* zip_path, trace_c* log);

// The enabled tests, by the editor's render state and layer selection.
bool material_command_enabled(int32_t which, int32_t render_state, int32_t layer_count, int32_t selected_index);
