/*
 * Reads the engine's configuration file with the inic parser and fills the engine parameter
 * record, one field per key or its default, then appends the consoleDef lines. When the load
 * fails, an empty group stands in for the root, so every getter falls back to its default. The
 * same parse result is the default of the fullscreen key.
 */
#include "rt/engine/engine_config.h"

#include <initializer_list>

#include "foundation/inic/inic.h"
#include "rt/engine/engine_text.h"

namespace {

// Index + 1 of the first word that matches the key's bare word, case
// ignored; 0 for another word, a value that is not a bare word or no key.
int32_t word_value(const inic_group_c& root, const char* key, std::initializer_list<const char*> words) {
    const char* value = root.get_identifier(key, nullptr);
    if (!value) return 0;
    int32_t index = 1;
    for (const char* word : words) {
        // Indices count from 1 so that 0 stays free for no match; for example "dx10" against
        // {"DX9c", "DX10", ...} matches the second word and gives 2.
        if (same_name_nocase(value, word)) return index;
        ++index;
    }
    return 0;
}

}  // namespace

bool engine_config_read(const char* path, ozmsdk_engine_params_t& params, std::vector<std::string>& console_lines) {
    inic_c file;
    const bool parsed = file.load(path);
    inic_group_c empty;
    // Reading from an empty group rather than a half-read root keeps a broken file from
    // contributing any values.
    const inic_group_c& root = parsed ? file.root : empty;

    params.hwnd = nullptr;
    params.width = root.get_int("width", 640);
    params.height = root.get_int("height", 480);
    params.hz = root.get_int("hz", 60);
    // No key is read for the depth: it is 16 whatever the file says.
    params.depth = 16;
    params.stencil = root.get_int("stencil", 0);
    // The default is the parse result: a parsed file without the key means full screen
    // (window_mode 0), and an unread file means a window (1).
    params.window_mode = root.get_bool("fullscreen", parsed) ? 0 : 1;
    params.display = word_value(root, "display", {"PST", "AST"});  // VGA and others: 0
    params.spec = word_value(root, "spec", {"LowSpec", "MedSpec", "HighSpec", "VeryHighSpec"});
    params.msaa = word_value(root, "msaa", {"MSAA2x", "MSAA4x", "MSAA6x", "MSAA8x"});
    params.hal = word_value(root, "hal", {"DX9c", "DX10", "OpenGL", "RTRT"});
    params.hud_flags = 0;
    params.reserved0 = 0;
    params.reserved1 = 0;

    if (const inic_group_c* lines = root.get_group("consoleDef", 0)) {
        for (int32_t i = 0; i < lines->count_string_items(); ++i) {
            const inic_statement_c* item = lines->get_string_item(i);
            // Only statements with no values after their first atom are kept, so an entry such as
            // "help" 2 is skipped; the text of that first atom is stored.
            if (item->value_count() == 0) console_lines.emplace_back(item->first->atom(0)->text.c_str());
        }
    }
    // The caller's record is filled in either case; only the return value tells a parsed file from
    // the defaults.
    return parsed;
}
