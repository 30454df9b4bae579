// The Environment page: the panels of the scene's physical sky and of its
// environment, background and reflection mapping, one under the other.

#include "app/scene_pages.h"
#include "render/scene/scene.h"
#include "ui/layout_list.h"
#include "ui/wnd_calls.h"

lx_page_env_c::lx_page_env_c(lx_c* app, lvx_scene_c* shown) : lx_scene_page_c(app, shown) {}

lx_page_env_c::~lx_page_env_c() = default;

void lx_page_env_c::layout(win32_layout_c& vertical) {
    // The blocks pair by index with the panels below; without a scene, each panel is created over
    // a null block.
    pblock_c* blocks[] = {scene ? &scene->sky_block : nullptr, scene ? &scene->environment_block : nullptr,
                          scene ? &scene->background_block : nullptr, scene ? &scene->reflection_block : nullptr};
    win32_automation_c* panels[] = {&sky, &environment, &background, &reflection};
    for (int32_t i = 0; i < 4; ++i) {
        panels[i]->create(instance(), hwnd, blocks[i], 0);
        // A 12 px fixed gap goes before every panel but the first, and each panel takes its own
        // inner height, so sky, environment, background and reflection stack in that order.
        if (i > 0) vertical.add(nullptr, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 12, 0, 0, 0);
        vertical.add(panels[i]->hwnd, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, panels[i]->inner_h, 0, 0, 0);
    }
    for (win32_automation_c* panel : panels) win32_show(panel->hwnd, 1);
}

void lx_page_env_c::enable(bool enabled) {
    // All four panels get the state, the scene's other controls being inside them.
    for (win32_automation_c* panel : {&sky, &environment, &background, &reflection}) panel->enable(enabled, 0);
}
