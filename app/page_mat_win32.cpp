// The Materials page: the scene's materials and the preview of the selected
// one.

#include "app/scene_pages.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/doc.h"
#include "app/fixed_layout_win32.h"
#include "app/lx.h"
#include "app/trace_win32.h"
#include "render/editors/material_editor.h"
#include "ui/app.h"
#include "app/scene_rows.h"
#include "render/material/material.h"
#include "render/scene/scene.h"
#include "ui/gdi.h"
#include "ui/layout_list.h"
#include "ui/wnd_calls.h"

namespace {

constexpr int32_t name_column_width = 64;
// Room a row's first text shares with its icon: the icon's 20 pixels, the
// 4 before the text and the 8 the list keeps clear after it.
constexpr int32_t name_column_margins = 20 + 4 + 8;

// " [0000] Walls": the row's number and the material's own name, which
// tells the materials apart where their aliases do not.
std::string material_row_name(int32_t index, const material_c& material) {
    return lx_row_label(index, 4) + " " + lx_value_text(material.blocks[MATERIAL_BLOCK_PARAMS], PARAMS_NAME);
}

}  // namespace

lx_page_mat_c::lx_page_mat_c(lx_c* app, lvx_scene_c* shown) : lx_scene_page_c(app, shown) {}

void lx_page_mat_c::layout(win32_layout_c& vertical) {
    list.create(instance(), hwnd, 0);
    list.add_column("Name", 64);
    list.add_column("Alias", 152);
    materials_caption.create(instance(), hwnd, "Scene materials", 0);
    preview_caption.create(instance(), hwnd, "Material preview", 0);
    preview.create(instance(), hwnd, 0);

    lx_add_fixed_height(vertical, materials_caption.hwnd, 20);
    lx_add_fixed_height(vertical, nullptr, 4);
    vertical.add(list.hwnd, 0, 0, 0, 0, 50, 0, 0);
    lx_add_fixed_height(vertical, nullptr, 4);
    lx_add_fixed_height(vertical, preview_caption.hwnd, 20);
    lx_add_fixed_height(vertical, nullptr, 4);
    lx_add_fixed_height(vertical, preview.hwnd, 154);
    for (HWND window : {materials_caption.hwnd, list.hwnd, preview_caption.hwnd, preview.hwnd})
        win32_show(window, 1);
}

void lx_page_mat_c::reload() { fill(0); }

void lx_page_mat_c::fill(int32_t selected_row) {
    list.remove_all(false);
    list.icons.clear();  // the materials' own, made afresh
    int32_t widest = 0;
    if (scene) {
        for (int32_t i = 0; i < scene->materials.cnt(); ++i) {
            const material_c* material = scene->materials[i];
            const int32_t icon = lx_material_icon(list, *material);
            const std::string name = material_row_name(i, *material);
            const std::string alias = lx_value_text(material->blocks[MATERIAL_BLOCK_PARAMS], PARAMS_ALIAS);
            list.add(false, icon, i, {name.c_str(), alias.c_str()});
            widest = std::max(widest, int32_t(gdi_text_extent(name.c_str()).cx));
        }
    }
    // The whole name shows: the list shortens a text as wide as its room.
    if (!list.columns.empty()) list.columns[0].width = std::max(name_column_width, widest + name_column_margins + 1);
    list.fit_column(1);  // the aliases too, the list scrolling sideways
    list.update_scrollbars();
    list.select(selected_row, true);
    win32_invalidate(list.hwnd);
}

void lx_page_mat_c::select_material(int32_t index, bool open) {
    if (scene && index >= 0 && index < scene->materials.cnt()) current = scene->materials[index];
    // The preview is already in the view's drawing order, blue first, as the
    // render developed it.
    if (current) preview.set_image(current->preview, false);
    win32_invalidate(preview.hwnd);
    if (!open || !current) return;
    const str_c beside = application ? str_c("%s..\\data\\editor\\", application->module_directory.c_str()) : str_c();
    lx_open_material_editor(*current, instance(), application ? application->hwnd : hwnd,
                            application ? &application->log() : nullptr, beside.c_str());
    // The editor may have changed the material's look, name and alias: its
    // row and preview show them (the rows again from the scene, the same
    // one selected).
    int32_t row = 0;
    while (row < scene->materials.cnt() && scene->materials[row] != current) ++row;
    fill(row);
    preview.set_image(current->preview, false);
    win32_invalidate(preview.hwnd);
    // The Objects page's rows wear the materials' looks too.
    if (application && application->page_obj) application->page_obj->show_material_changes();
}

void lx_page_mat_c::build_toolbar() {
    ui_mat_editor_c& command = lx_ui_mat_editor();
    command.create(303, "Mtl Ed", "Open the Material Editor");
    command.user_data = this;
    page_toolbar.add(&command);
}

lx_page_mat_c::~lx_page_mat_c() {
    if (lx_ui_mat_editor().user_data == this) lx_ui_mat_editor().user_data = nullptr;
}

ui_mat_editor_c& lx_ui_mat_editor() {
    static ui_mat_editor_c command;
    return command;
}

bool ui_mat_editor_c::is_enabled() {
    const auto* page = static_cast<lx_page_mat_c*>(user_data);
    const lx_doc_c* doc = page && page->application ? page->application->doc() : nullptr;
    return page && (!doc || doc->idle());
}

void ui_mat_editor_c::execute() {
    auto* page = static_cast<lx_page_mat_c*>(user_data);
    if (page && is_enabled()) page->select_material(-1, true);
}

void lx_open_material_editor(material_c& material, HINSTANCE instance, HWND owner, trace_c* log,
                             const char* rooms_beside) {
    material.editor.reset();  // an earlier editor goes first
    auto editor = std::make_unique<material_editor_c>(&material, log);
    material_editor_c* shown = editor.get();
    // Without a folder of the user's, the test rooms beside the program.
    if (rooms_beside && *rooms_beside && std::strcmp(shown->rooms_folder.c_str(), MATERIAL_ROOMS_DEFAULT) == 0)
        shown->rooms_folder.set(rooms_beside);
    material.editor = std::move(editor);
    shown->run_modal(instance, owner);
}

void lx_page_mat_c::enable(bool enabled) {
    for (HWND window : {list.hwnd, materials_caption.hwnd, preview_caption.hwnd}) win32_enable(window, enabled);
}
