#pragma once
// Edits a material inside the modal material editor a test opens, as a user
// would while it shows. Windows only.
#ifdef _WIN32

#include <windows.h>

#include "render/editors/material_editor.h"
#include "render/material/material.h"

// The material the next editor to show edits; null once it has.
inline material_c* material_to_edit = nullptr;

// Timer procedure: once the editor shows, its material takes a green look
// (as the preview render leaves it, blue first) and the alias "Mossy"; then
// Accept.
inline void CALLBACK edit_material_in_editor(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND editor = FindWindowA(nullptr, MATERIAL_EDITOR_TITLE);
    if (!editor || !material_to_edit) return;
    KillTimer(nullptr, timer);
    const rgb8_t green{10, 200, 40};
    material_to_edit->preview.fill(&green);
    material_to_edit->blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_ALIAS, "Mossy");
    PostMessageA(editor, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0);
    material_to_edit = nullptr;
}

#endif
