#pragma once
// What the parameter-block model needs from the window toolkit. The model
// lives in the platform-neutral core, so windows appear here only as opaque
// handles, and the toolkit installs its implementation when it starts. With
// nothing installed the calls do nothing: a block then has no controls to
// follow it and custom values get no editor.

#include <cstdint>

class pblock_c;
class pvalue_c;
class pcustom_c;
class peditor_c;

// A window handle of the toolkit (an HWND on Windows); null for none.
using pwindow_t = void*;

// Base of the toolkit's panel windows that a pblocky_c owns and deletes.
class ppanel_c {
public:
    virtual ~ppanel_c() = default;
};

class pblock_ui_c {
public:
    virtual ~pblock_ui_c() = default;
    // Makes the controls of the value inside window show its content.
    virtual void update_controls(pvalue_c* value, pwindow_t window) = 0;
    // A new editor for a custom value, or null when the toolkit has none
    // for that type; the caller owns it.
    virtual peditor_c* create_editor(const pcustom_c* type, pblock_c* block, pvalue_c* value) = 0;
};

// The installed toolkit, or a stand-in that does nothing.
pblock_ui_c& pblock_ui();
// Not owned; null goes back to the stand-in. Installed once at start-up,
// before blocks are shown.
void pblock_ui_install(pblock_ui_c* ui);
