#pragma once
// The material editor's two thumbnail shelves. The media pool keeps copies
// of the colours and maps dropped on it from the editor's rows ("s" and
// "m" items, offered again as colour values and map values). The library
// browser lists the material files (".lxm", any case) of the library
// folder and its sub-folders by thumbnail and loads one on a double click.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "render/material/map.h"
#include "render/scene/custom_spectrum.h"
#include "ui/folder_browser.h"
#include "ui/thumblist.h"

class lvx_media_pool_c : public win32_thumblist_c {
public:
    lvx_media_pool_c() : win32_thumblist_c(32, 32, 3) {}
    // Its copies are no longer offered to the rows.
    ~lvx_media_pool_c() override;

    // Colour rows (kind 90) and map rows (kind 165) of this process only.
    void on_drop(HWND source, int32_t kind, void* data, int32_t size, POINT position) override;
    // The same copies, as a drop would make them (the source already checked).
    void add_color(const spectrum_value_t& value, uint32_t swatch_rgb);
    void add_map(const lvx_map_c& source);

    std::vector<std::unique_ptr<spectrum_value_t>> colors;
    std::vector<std::unique_ptr<lvx_map_c>> maps;
};

// The 48 x 48 thumbnail of a material file: its own reduced, or a grey
// checkerboard for a file without one; black 1-pixel edges. False for a
// file whose extension is not ".lxm" (case ignored).
bool material_library_thumbnail(const char* path, img_c& out);

class materials_browser_c : public win32_browse_thumblist_c {
public:
    materials_browser_c() : win32_browse_thumblist_c("Library Browser", false, 64) {}

    void on_scan_file(const char* path) override;
    void on_base_folder(const char*) override {}
    // "<Folder><name>" to the owner.
    void on_open_file(thumblist_item_t* item) override;
    void on_click_item(thumblist_item_t*) override {}

    std::function<void(const char* path)> open;
};
