#include "render/editors/explorers.h"

#include <cstring>
#include <string>
#include <string_view>

#include "render/scene/scene_explorers.h"

namespace {

constexpr const char* app_key = "Quorvane.LVX";
constexpr const char* output_folder = "c:\\quorvane\\lumivexon\\output\\";

void describe(win32_explorer_c& type, const char* section, const char* folder) {
    type.registry_key.set(app_key);
    type.section.set(section);
    type.default_folder.set(folder);
}

struct image_format_t {
    int32_t bit;
    std::string_view patterns;
    std::string_view description;
    const char* extension;
};

constexpr image_format_t image_formats[] = {
    {EXPLORER_IMG_JPG, "*.jpg;*.jpeg", "JPG image (*.jpg;*.jpeg)", "jpg"},
    {EXPLORER_IMG_TGA, "*.tga", "TGA image (*.tga)", "tga"},
    {EXPLORER_IMG_BMP, "*.bmp", "BMP image (*.bmp)", "bmp"},
    {EXPLORER_IMG_PNG, "*.png", "PNG image (*.png)", "png"},
    {EXPLORER_IMG_TIF, "*.tif;*.tiff", "TIFF image (*.tif;*.tiff)", "tif"},
    {EXPLORER_IMG_HDR, "*.hdr", "Radiance image (*.hdr)", "hdr"},
};

constexpr std::string_view all_supported = "All supported formats (";
constexpr std::string_view all_files{"All files (*.*)\0*.*\0", 20};

// The filter of a mask, without the final zero the buffer supplies. With no
// format selected the "all supported" entry is left out: its empty pattern
// would end the list early and hide "All files".
std::string image_filter(int32_t mask) {
    std::string patterns;
    std::string entries;
    for (const image_format_t& format : image_formats) {
        if (!(mask & format.bit)) continue;
        if (!patterns.empty()) patterns += ';';
        patterns += format.patterns;
        entries.append(format.description).append(1, '\0').append(format.patterns).append(1, '\0');
    }
    std::string text;
    if (!patterns.empty()) {
        text.append(all_supported).append(patterns).append(")").append(1, '\0');
        text.append(patterns).append(1, '\0');
    }
    return text.append(entries).append(all_files);
}

// The longest filter, every format selected, must leave the buffer's final
// zero in place.
constexpr size_t longest_image_filter() {
    size_t patterns = 0, entries = 0;
    for (const image_format_t& format : image_formats) {
        patterns += format.patterns.size() + 1;  // with its ';' or the ')'
        entries += format.description.size() + format.patterns.size() + 2;
    }
    return all_supported.size() + patterns + 1 + patterns + entries + all_files.size();
}
static_assert(longest_image_filter() < sizeof(explorer_img_c::filter_text));

}  // namespace

explorer_zip_c::explorer_zip_c() { describe(*this, "zip", output_folder); }
const char* explorer_zip_c::filter() { return "LUMIVEXON archive (*.zip)\0*.zip\0All files (*.*)\0*.*\0"; }
const char* explorer_zip_c::extension() { return "zip"; }

explorer_tonemap_c::explorer_tonemap_c() { describe(*this, "tonemap", output_folder); }
const char* explorer_tonemap_c::filter() {
    return "LUMIVEXON tonemapping configuration (*.ini)\0*.ini\0All files (*.*)\0*.*\0";
}
const char* explorer_tonemap_c::extension() { return "ini"; }

explorer_lxm_c::explorer_lxm_c() { describe(*this, "materials", "c:\\quorvane\\lumivexon\\materials\\"); }
const char* explorer_lxm_c::filter() { return "LUMIVEXON material (*.lxm)\0*.lxm\0All files (*.*)\0*.*\0"; }
const char* explorer_lxm_c::extension() { return "lxm"; }

explorer_dsi_c::explorer_dsi_c() { describe(*this, "dsi", output_folder); }
const char* explorer_dsi_c::filter() {
    return "Double-precision Synthetic Image (*.dsi)\0*.dsi\0All files (*.*)\0*.*\0";
}
const char* explorer_dsi_c::extension() { return "dsi"; }

explorer_lvx_c::explorer_lvx_c() { describe(*this, "scenes", output_folder); }
const char* explorer_lvx_c::filter() { return "LUMIVEXON scene (*.lvx)\0*.lvx\0All files (*.*)\0*.*\0"; }
const char* explorer_lvx_c::extension() { return "lvx"; }

explorer_sky_c::explorer_sky_c() { describe(*this, "sky", output_folder); }
const char* explorer_sky_c::filter() { return "LUMIVEXON atmosphere (*.sky)\0*.sky\0All files (*.*)\0*.*\0"; }
const char* explorer_sky_c::extension() { return "sky"; }

explorer_img_c::explorer_img_c(bool maps_folder, int32_t mask) : format_mask(mask) {
    describe(*this, maps_folder ? "maps" : "output", output_folder);
    const std::string text = image_filter(mask);
    std::memcpy(filter_text, text.data(), text.size());
}

const char* explorer_img_c::extension() {
    if (format_mask & EXPLORER_IMG_EXT_TIF) return "tif";
    // PNG for the masks with TIFF, else JPG. A dialog that does not offer
    // that format (the 32-bit float export offers TIFF and Radiance only)
    // would name the file for it, so it takes its first format instead.
    const int32_t usual = (format_mask & EXPLORER_IMG_TIF) ? EXPLORER_IMG_PNG : EXPLORER_IMG_JPG;
    const int32_t wanted = (format_mask & usual) ? usual : format_mask;
    for (const image_format_t& format : image_formats)
        if (wanted & format.bit) return format.extension;
    return "jpg";
}

win32_explorer_c* pe_bitmap_c::create_explorer() const { return new explorer_img_c(true, 0xFFFF); }
win32_explorer_c* pe_img_c::create_explorer() const { return new explorer_img_c(false, 0xFFFF); }
win32_explorer_c* pe_dsi_c::create_explorer() const { return new explorer_dsi_c; }
win32_explorer_c* pe_lvx_c::create_explorer() const { return new explorer_lvx_c; }
win32_explorer_c* pe_zip_c::create_explorer() const { return new explorer_zip_c; }

const pe_bitmap_c pe_bitmap;
const pe_img_c pe_img;
const pe_dsi_c pe_dsi;
const pe_lvx_c pe_lvx;
const pe_zip_c pe_zip;

namespace {

// The path rows get their file types from here. Set at load time, before
// main builds any scene or map; this object file is linked whenever the
// program uses one of the types above.
[[maybe_unused]] const bool rows_attached = [] {
    lvx_scene_explorers.output_rgb = &pe_img;
    lvx_scene_explorers.output_dsi = &pe_dsi;
    lvx_scene_explorers.export_path = &pe_lvx;
    lvx_scene_explorers.bitmap_path = &pe_bitmap;
    return true;
}();

}  // namespace
