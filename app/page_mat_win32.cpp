// The Materials page: the scene's materials and the preview of the selected
// one.

#include "app/scene_pages.h"
#include "app/scene_rows.h"
#include "render/material/material.h"
#include "render/scene/scene.h"
#include "ui/layout_list.h"
#include "ui/wnd_calls.h"

namespace {

void add_fixed(win32_layout_c& layout, HWND window, int32_t height) {
    layout.add(window, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, height, 0, 0, 0);
}

}  // namespace

lx_page_mat_c::lx_page_mat_c(lx_c* app, lvx_scene_c* shown) : lx_scene_page_c(app, shown) {}

lx_page_mat_c::~lx_page_mat_c() = default;

void lx_page_mat_c::layout(win32_layout_c& vertical) {
    list.create(instance(), hwnd, 0);
    list.add_column("Name", 64);
    list.add_column("Alias", 152);
    materials_caption.create(instance(), hwnd, "Scene materials", 0);
    preview_caption.create(instance(), hwnd, "Material preview", 0);
    preview.create(instance(), hwnd, 0);

    add_fixed(vertical, materials_caption.hwnd, 20);
    add_fixed(vertical, nullptr, 4);
    vertical.add(list.hwnd, 0, 0, 0, 0, 50, 0, 0);
    add_fixed(vertical, nullptr, 4);
    add_fixed(vertical, preview_caption.hwnd, 20);
    add_fixed(vertical, nullptr, 4);
    add_fixed(vertical, preview.hwnd, 154);
    for (HWND window : {materials_caption.hwnd, list.hwnd, preview_caption.hwnd, preview.hwnd})
        win32_show(window, 1);
}

void lx_page_mat_c::reload() {
    list.remove_all(false);
    if (scene) {
        for (int32_t i = 0; i < scene->materials.cnt(); ++i) {
            const material_c* material = scene->materials[i];
            const int32_t icon = list.add_image_icon(material->preview);
            const std::string alias = lx_value_text(material->blocks[MATERIAL_BLOCK_PARAMS], PARAMS_ALIAS);
            list.add(false, icon, i, {lx_row_label(i, 4).c_str(), alias.c_str()});
        }
    }
    list.select(0, true);
}

void lx_page_mat_c::select_material(int32_t index) {
    if (scene && index >= 0 && index < scene->materials.cnt()) current = scene->materials[index];
    // The preview is in red, green, blue order; the view draws blue first.
    if (current) preview.set_image(current->preview, true);
    win32_invalidate(preview.hwnd);
}

void lx_page_mat_c::enable(bool enabled) {
    for (HWND window : {list.hwnd, materials_caption.hwnd, preview_caption.hwnd}) win32_enable(window, enabled);
}
