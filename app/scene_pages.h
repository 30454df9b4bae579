#pragma once
// The side pages that show the loaded scene (full program only): Objects
// ("OBJ"), Cameras ("CAM"), Environment ("ENV") and Materials ("MAT").
// Lists of the current frame's objects and cameras and of the scene's
// materials, the selected item's parameter panels, and the panels of the
// scene's sky and mapping blocks. Every edit goes straight into the scene.
// Windows only, GUI thread.

#include <cstdint>

#include "app/page.h"
#include "ui/bitmap_view.h"
#include "ui/cmd_ui.h"
#include "ui/listbox.h"
#include "ui/output.h"
#include "ui/pblock_panel.h"
#include "ui/static.h"

class lvx_camera_c;
class pblocky_c;
class trace_c;
class lvx_object_c;
class lvx_scene_c;
class material_c;
class lx_page_obj_c;
class lx_page_cam_c;
class lx_page_mat_c;

// The lists number their rows in the first column and carry the row index
// as user data; a change of selection goes to their page.
class lx_objs_list_c : public win32_listbox_c {
public:
    explicit lx_objs_list_c(lx_page_obj_c* owner) : page(owner) {}
    void on_selchanged(listbox_row_t* row) override;
    lx_page_obj_c* page;
};

class lx_cams_list_c : public win32_listbox_c {
public:
    explicit lx_cams_list_c(lx_page_cam_c* owner) : page(owner) {}
    void on_selchanged(listbox_row_t* row) override;
    lx_page_cam_c* page;
};

class lx_mats_list_c : public win32_listbox_c {
public:
    explicit lx_mats_list_c(lx_page_mat_c* owner) : page(owner) {}
    void on_selchanged(listbox_row_t* row) override;
    // Opens the material in the material editor.
    void on_dblclk(listbox_row_t* row) override;
    lx_page_mat_c* page;
};

// A row icon of the material's preview, which a render leaves in drawing
// order (blue first) while the list takes red first; the icon's index.
int32_t lx_material_icon(win32_listbox_c& list, const material_c& material);

// "Mtl Ed": the current material in the material editor, while no render
// runs.
class ui_mat_editor_c : public cmd_ui_c {
public:
    bool is_enabled() override;
    void execute() override;
};

// The scene pages share how they are made: with the application, whose
// document holds the scene, or (tests) with a scene of the caller's.
class lx_scene_page_c : public lx_page_c {
public:
    lx_scene_page_c(lx_c* app, lvx_scene_c* shown);
    // Empty but for the Materials page's "Mtl Ed".
    void build_toolbar() override {}
    // After the scene moved to another frame: a page that lists the rows of
    // a frame other than the current one fills itself again.
    void follow_frame();

protected:
    HINSTANCE instance() const;
    // The object's stacked panels made in panel_window, which they fill:
    // every block shows, the page scrolling when they outgrow it, the
    // window never below min_height.
    void fill_with_panels(pblocky_c* object, win32_wnd_c& panel_window, int32_t min_height);
    lvx_scene_c* scene;
    // The frame whose rows the page lists; -1 for none (pages of the whole
    // scene).
    int32_t listed_frame = -1;
};

class lx_page_obj_c : public lx_scene_page_c {
public:
    explicit lx_page_obj_c(lx_c* app);
    lx_page_obj_c(lx_c* app, lvx_scene_c* shown);
    ~lx_page_obj_c() override;

    const char* name() const override { return "OBJ"; }
    // Caption, list, caption, info list and the selected object's panels.
    void layout(win32_layout_c& vertical) override;
    // One row per object of the current frame; the first is selected.
    void reload() override;
    void enable(bool enabled) override;
    // Makes object `index` of the current frame the selected one: its
    // panels and its info lines; an index the frame does not hold and the
    // object already selected change nothing.
    void select_object(int32_t index);
    // After an edit of a material: each row's icon shows its material's
    // preview as it is now, and the selected object's lines its aliases.
    void show_material_changes();

    lx_objs_list_c list{this};
    win32_static_c objects_caption;
    win32_static_c selected_caption;
    win32_wnd_c panel_window;
    win32_output_c info;
    lvx_object_c* current = nullptr;

private:
    void drop_selection();  // the current object's panels and info go
    // The object's panels made in the panel window, those shown gone.
    void build_panels(lvx_object_c* object);
};

class lx_page_cam_c : public lx_scene_page_c {
public:
    explicit lx_page_cam_c(lx_c* app);
    lx_page_cam_c(lx_c* app, lvx_scene_c* shown);
    ~lx_page_cam_c() override;

    const char* name() const override { return "CAM"; }
    void layout(win32_layout_c& vertical) override;
    // One row per camera of the current frame; the scene's active camera
    // (kept inside the list) is selected.
    void reload() override;
    void enable(bool enabled) override;
    // Shows camera `index` of the current frame and makes it the one that
    // renders; an index the frame does not hold changes nothing.
    void select_camera(int32_t index);

    lx_cams_list_c list{this};
    int32_t camera_icon = -1;
    win32_static_c caption;
    win32_wnd_c panel_window;
    int32_t current = -1;
    lvx_camera_c* shown = nullptr;  // the camera whose panels show

private:
    void drop_selection();  // the shown camera's panels go
    // The camera's panels made in the panel window, those shown gone.
    void build_panels(lvx_camera_c* camera);
};

class lx_page_env_c : public lx_scene_page_c {
public:
    explicit lx_page_env_c(lx_c* app);
    lx_page_env_c(lx_c* app, lvx_scene_c* shown);
    ~lx_page_env_c() override;

    const char* name() const override { return "ENV"; }
    // The sky, environment, background and reflection panels, stacked.
    void layout(win32_layout_c& vertical) override;
    void enable(bool enabled) override;

    win32_automation_c sky;
    win32_automation_c environment;
    win32_automation_c background;
    win32_automation_c reflection;
};

ui_mat_editor_c& lx_ui_mat_editor();

// The material in a new modal material editor owned by owner (the
// material keeps it until the next opening); test rooms from rooms_beside
// while the user has named no folder of their own.
void lx_open_material_editor(material_c& material, HINSTANCE instance, HWND owner, trace_c* log,
                             const char* rooms_beside);

class lx_page_mat_c : public lx_scene_page_c {
public:
    explicit lx_page_mat_c(lx_c* app);
    lx_page_mat_c(lx_c* app, lvx_scene_c* shown);
    ~lx_page_mat_c() override;

    const char* name() const override { return "MAT"; }
    void layout(win32_layout_c& vertical) override;
    // One row per scene material; the first is selected.
    void reload() override;
    void enable(bool enabled) override;
    // Makes material `index` current and shows its preview; another index
    // keeps the current one. With open, the current material then goes to
    // the modal material editor, and its preview is shown again afterwards.
    void select_material(int32_t index, bool open = false);
    void build_toolbar() override;

    // The list afresh from the scene: each row's number and name, its
    // alias and an icon of its preview as it is now; then that row selected.
    void fill(int32_t selected_row);

    lx_mats_list_c list{this};
    win32_static_c materials_caption;
    win32_static_c preview_caption;
    win32_bitmap_c preview;
    material_c* current = nullptr;
};
