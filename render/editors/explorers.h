#pragma once
// The renderer's file types (archives, materials, frame buffers, scenes,
// tonemapping configurations, atmospheres and images) and the providers
// through which path rows get one when the user browses. Every type
// remembers its folders under the application key "Quorvane.LVX".

#include <cstdint>

#include "ui/explorer.h"
#include "ui/pblock/pexplorer.h"

class explorer_zip_c : public win32_explorer_c {
public:
    explorer_zip_c();
    const char* filter() override;
    const char* extension() override;
};

class explorer_lxm_c : public win32_explorer_c {
public:
    explorer_lxm_c();
    const char* filter() override;
    const char* extension() override;
};

class explorer_dsi_c : public win32_explorer_c {
public:
    explorer_dsi_c();
    const char* filter() override;
    const char* extension() override;
};

class explorer_lvx_c : public win32_explorer_c {
public:
    explorer_lvx_c();
    const char* filter() override;
    const char* extension() override;
};

class explorer_tonemap_c : public win32_explorer_c {  // tonemapping configurations
public:
    explorer_tonemap_c();
    const char* filter() override;
    const char* extension() override;
};

class explorer_sky_c : public win32_explorer_c {
public:
    explorer_sky_c();
    const char* filter() override;
    const char* extension() override;
};

// Format mask bits of explorer_img_c, in the order the filter lists them.
enum EXPLORER_IMG_FORMAT : int32_t {
    EXPLORER_IMG_JPG = 0x1,
    EXPLORER_IMG_TGA = 0x2,
    EXPLORER_IMG_BMP = 0x4,
    EXPLORER_IMG_PNG = 0x8,
    EXPLORER_IMG_TIF = 0x10,
    EXPLORER_IMG_EXT_TIF = 0x20,  // lists nothing; only makes "tif" the extension
    EXPLORER_IMG_HDR = 0x40,
};

// Image files of the formats in the mask: first one entry for all of them,
// then one per format, then all files. Other mask bits are ignored.
class explorer_img_c : public win32_explorer_c {
public:
    // Remembered under "maps" (texture images) or "output" (rendered ones).
    explorer_img_c(bool maps_folder, int32_t format_mask);
    const char* filter() override { return filter_text; }
    // "tif" with EXPLORER_IMG_EXT_TIF; else "png" with EXPLORER_IMG_TIF and
    // "jpg" without, as long as the filter lists that format; otherwise the
    // first format it lists ("tif" for TIFF and Radiance).
    const char* extension() override;

    int32_t format_mask = 0;
    char filter_text[512] = {};
};

// Stateless providers, one static instance each.
class pe_bitmap_c : public pexplorer_c {  // texture images
public:
    win32_explorer_c* create_explorer() const override;
};
class pe_img_c : public pexplorer_c {  // rendered images
public:
    win32_explorer_c* create_explorer() const override;
};
class pe_dsi_c : public pexplorer_c {
public:
    win32_explorer_c* create_explorer() const override;
};
class pe_lvx_c : public pexplorer_c {
public:
    win32_explorer_c* create_explorer() const override;
};
class pe_zip_c : public pexplorer_c {
public:
    win32_explorer_c* create_explorer() const override;
};

extern const pe_bitmap_c pe_bitmap;
extern const pe_img_c pe_img;
extern const pe_dsi_c pe_dsi;
extern const pe_lvx_c pe_lvx;
extern const pe_zip_c pe_zip;
