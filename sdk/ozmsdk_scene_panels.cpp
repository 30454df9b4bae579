// Editing panels on the scene's own parameter blocks.
#include "ozmsdk_scene.h"
#include "ozmsdk_widgets.h"
#include "rt/world/scene.h"
#include "rt/world/skybox.h"
#include "rt/world/terrain.h"

namespace {

using block_of_t = pblock_c* (*)(ozm_scene_c&);

// Finds the block with the given accessor and makes the panel on it under parent. A null scene, an
// accessor that returns null (no terrain, skybox or ocean) or a null panel gives false without
// creating anything; otherwise the panel's create result is returned.
bool edit_block(void* internal, ozmsdk_win32_automation_c* panel, HWND parent, block_of_t block_of) {
    auto* scene = static_cast<ozm_scene_c*>(internal);
    pblock_c* block = scene ? block_of(*scene) : nullptr;
    return panel && block && panel->create(parent, block);
}

}  // namespace

// Each create_automation_ method differs only in the block its accessor picks.
bool ozmsdk_scene_c::create_automation_ton(ozmsdk_win32_automation_c* panel, HWND parent) {
    return edit_block(internal, panel, parent, [](ozm_scene_c& s) { return &s.tonemapping; });
}
bool ozmsdk_scene_c::create_automation_sfx(ozmsdk_win32_automation_c* panel, HWND parent) {
    return edit_block(internal, panel, parent, [](ozm_scene_c& s) { return &s.spfx; });
}
bool ozmsdk_scene_c::create_automation_lns(ozmsdk_win32_automation_c* panel, HWND parent) {
    return edit_block(internal, panel, parent, [](ozm_scene_c& s) { return &s.lens; });
}
bool ozmsdk_scene_c::create_automation_vsf(ozmsdk_win32_automation_c* panel, HWND parent) {
    return edit_block(internal, panel, parent, [](ozm_scene_c& s) { return &s.vis_f; });
}
bool ozmsdk_scene_c::create_automation_vse(ozmsdk_win32_automation_c* panel, HWND parent) {
    return edit_block(internal, panel, parent, [](ozm_scene_c& s) { return &s.vis_e; });
}
bool ozmsdk_scene_c::create_automation_shd(ozmsdk_win32_automation_c* panel, HWND parent) {
    return edit_block(internal, panel, parent, [](ozm_scene_c& s) { return &s.shd; });
}
bool ozmsdk_scene_c::create_automation_lvx(ozmsdk_win32_automation_c* panel, HWND parent) {
    return edit_block(internal, panel, parent, [](ozm_scene_c& s) { return &s.lvx; });
}
bool ozmsdk_scene_c::create_automation_ter(ozmsdk_win32_automation_c* panel, HWND parent) {
    // Terrain and fog live on the terrain object, so both return false when the scene has none.
    return edit_block(internal, panel, parent, [](ozm_scene_c& s) { return s.terrain ? &s.terrain->terrain : nullptr; });
}
bool ozmsdk_scene_c::create_automation_fog(ozmsdk_win32_automation_c* panel, HWND parent) {
    return edit_block(internal, panel, parent, [](ozm_scene_c& s) { return s.terrain ? &s.terrain->fog : nullptr; });
}
bool ozmsdk_scene_c::create_automation_sky(ozmsdk_win32_automation_c* panel, HWND parent) {
    // The sky, environment and background blocks sit on the skybox and need it to exist.
    return edit_block(internal, panel, parent, [](ozm_scene_c& s) { return s.skybox ? &s.skybox->sky_block : nullptr; });
}
bool ozmsdk_scene_c::create_automation_env(ozmsdk_win32_automation_c* panel, HWND parent) {
    return edit_block(internal, panel, parent, [](ozm_scene_c& s) { return s.skybox ? &s.skybox->env : nullptr; });
}
bool ozmsdk_scene_c::create_automation_bkg(ozmsdk_win32_automation_c* panel, HWND parent) {
    return edit_block(internal, panel, parent, [](ozm_scene_c& s) { return s.skybox ? &s.skybox->bkg : nullptr; });
}
bool ozmsdk_scene_c::create_automation_oce(ozmsdk_win32_automation_c* panel, HWND parent) {
    // The ocean block needs the ocean object.
    return edit_block(internal, panel, parent, [](ozm_scene_c& s) { return s.ocean ? &s.ocean->ocean : nullptr; });
}
