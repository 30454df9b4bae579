#pragma once
// What the render scene needs from the editors: the scene lives in the
// platform-neutral core, so the window toolkit installs its editors here
// when it starts. With nothing installed the calls do nothing.

#include <cstdint>

#include "ui/pblock/pblock_ui.h"

class lvx_sky_c;

class scene_ui_c {
public:
    virtual ~scene_ui_c() = default;
    // Runs the atmosphere editor on the sky as a modal dialog of the size
    // and style given; answers the dialog's result.
    virtual int32_t edit_atmosphere(lvx_sky_c& sky, void* instance, pwindow_t parent, const char* title,
                                    int32_t width, int32_t height, int32_t style) = 0;
};

// The installed editors, or a stand-in that does nothing and answers 0.
scene_ui_c& scene_ui();
// Not owned; null goes back to the stand-in.
void scene_ui_install(scene_ui_c* ui);
