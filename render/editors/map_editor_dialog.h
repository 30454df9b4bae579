#pragma once
// The map editor: a modal dialog on one texture-map value showing its
// submap's parameter panels in two columns, a 192 x 192 preview with the
// submap's dynamic range and pixel format, commands that turn the map
// into another kind (every setting back at its defaults) and one that
// reloads the bitmap resource. Every change goes to the map at once; the
// dialog's result only says whether it was closed by "&Accept" (1). The
// preview is drawn on a worker: the dialog paints at once and the picture
// follows each change.

#include <cstdint>

#include "render/editors/editor_panel.h"
#include "render/material/map.h"
#include "render/material/map_editor.h"
#include "ui/dialog.h"
#include "ui/static.h"
#include "ui/toolbar.h"
#include "ui/worker_bitmap_view.h"

constexpr int32_t MAP_EDITOR_PREVIEW_SIZE = 192;
constexpr int32_t MAP_EDITOR_WIDTH = 540, MAP_EDITOR_HEIGHT = 295;  // dialog units
constexpr const char* MAP_EDITOR_TITLE = "LUMIVEXON Map Editor";
constexpr const char* MAP_EDITOR_REFUSED = "The image file could not be used; the map keeps its image.";
// In place of the dynamic-range line while a picked file is read.
constexpr const char* MAP_EDITOR_READING = "  Reading the image file...";

// "  FORMAT_RGB8:  3 channels  x  8 bits/channel" for a pixel-format id.
str_c map_editor_format_line(int32_t format);
// "  Dynamic Range:  MaxLum = 1.0".
str_c map_editor_range_line(float max_luminance);

class map_editor_dialog_c : public win32_common_c, public map_editor_c {
public:
    explicit map_editor_dialog_c(lvx_map_c* edited) : map(edited) {}
    // The submap no longer reports here, its panels go with the dialog and
    // the commands no longer point here.
    ~map_editor_dialog_c() override;

    int32_t wm_initdialog() override;
    // Sets the two lines and asks the worker for the submap's preview.
    void update_preview() override;
    // A message box with the reasons, over the dialog.
    void refuse_image(const char* path, const char* reasons) override;
    // The map takes a new submap of the type at its defaults, shown anew.
    void turn_into(int32_t type);
    void reload();

    win32_toolbar_c kinds{40, 40, false};
    win32_toolbar_c resources{40, 40, false};
    lvx_map_c* map;  // not owned
    win32_static_c range_line, format_line, heading;
    editor_plain_c outer, body, left, right, panel_area, host_a, host_b;
    win32_worker_bitmap_c preview;

private:
    void build_toolbars();
    void build_panels();
    void release_submap();
};
