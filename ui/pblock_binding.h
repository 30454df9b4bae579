#pragma once
// Values and the Win32 controls that show them follow each other: controls
// are filled from the values, and every user action on a control becomes a
// new value, kept inside its range, shown again and reported to the value's
// listener and link. Controls are found by their ids in the bound window,
// whoever created them.
//
// A program installs it at start-up (the application frame does), for the
// window core and as the parameter-block model's toolkit: nothing installs
// itself when the library loads, as a static library's unreferenced
// objects never reach the program.

#include <windows.h>

#include <cstdint>

#include "ui/block_binding.h"
#include "ui/pblock/pblock_ui.h"

class pvalue_c;

class win32_pblock_binding_c : public win32_block_binding_c, public pblock_ui_c {
public:
    // Fills combo lists and slider ranges only when the window is new.
    void set_window(pblock_c* block, HWND window) override;
    void on_command(pblock_c* block, HWND window, WPARAM wparam, LPARAM lparam) override;
    void on_notify(pblock_c* block, HWND window, int32_t id, NMHDR* header) override;
    void on_scroll(pblock_c* block, HWND window, HWND control, WPARAM request) override;

    void update_controls(pvalue_c* value, pwindow_t window) override;
    // By the editor factory registered for the type; null without one.
    peditor_c* create_editor(const pcustom_c* type, pblock_c* block, pvalue_c* value) override;
};

win32_pblock_binding_c& win32_pblock_binding();
// Makes it the window core's binding and the model's toolkit; installing
// it again is harmless.
void win32_pblock_binding_install();

// Where the renderer's editors plug in: one factory per custom type, the
// last registration winning; null removes it.
using peditor_factory_t = peditor_c* (*)(pblock_c* block, pvalue_c* value);
void win32_register_editor(const pcustom_c* type, peditor_factory_t factory);

// Per value, as the binding uses them.
void pvalue_init_controls(pvalue_c* value, HWND window);
void pvalue_update_controls(pvalue_c* value, HWND window);
void pvalue_on_command(pvalue_c* value, pblock_c* block, HWND window, WPARAM wparam);
void pvalue_on_notify(pvalue_c* value, pblock_c* block, HWND window, int32_t id, const NMHDR* header);
void pvalue_on_scroll(pvalue_c* value, pblock_c* block, HWND window, HWND control, WPARAM request);
// Ints and floats into min..max when the value has both (NaN becomes min);
// true when that changed the value.
bool pvalue_clamp(pvalue_c* value);
