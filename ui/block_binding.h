#pragma once
// How windows hand their messages to the parameter blocks bound to them.
// The window core calls the installed binding for every listed block before
// the window's own handlers; the binding of values to controls installs
// one that fills and reads the controls. The base only binds: a block
// learns its window and its values' controls are refreshed.

#include <windows.h>

#include <cstdint>

class pblock_c;

class win32_block_binding_c {
public:
    virtual ~win32_block_binding_c() = default;
    virtual void set_window(pblock_c* block, HWND window);
    virtual void on_command(pblock_c* block, HWND window, WPARAM wparam, LPARAM lparam);
    virtual void on_notify(pblock_c* block, HWND window, int32_t id, NMHDR* header);
    virtual void on_scroll(pblock_c* block, HWND window, HWND control, WPARAM request);
};

win32_block_binding_c& win32_block_binding();
// Not owned; null goes back to the base binding.
void win32_block_binding_install(win32_block_binding_c* binding);
