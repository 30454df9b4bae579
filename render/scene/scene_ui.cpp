/*
 * Keeps one global editor hook that starts at a do-nothing implementation; installing replaces it,
 * and installing null restores that default.
 */
#include "render/scene/scene_ui.h"

namespace {

class scene_ui_none_c : public scene_ui_c {
public:
    int32_t edit_atmosphere(lvx_sky_c&, void*, pwindow_t, const char*, int32_t, int32_t, int32_t) override {
        return 0;
    }
};

scene_ui_none_c none;
scene_ui_c* installed = &none;

}  // namespace

scene_ui_c& scene_ui() { return *installed; }

void scene_ui_install(scene_ui_c* ui) { installed = ui ? ui : &none; }
