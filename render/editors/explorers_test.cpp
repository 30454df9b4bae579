/*
 * Checks the file types and providers declared in explorers.h: each fixed type's filter,
 * extension, registry key, section and folder; how explorer_img_c builds its filter and picks its
 * extension from the format mask; and that the path rows of a new scene and a new bitmap submap
 * carry the static providers. Filters are compared as raw bytes up to the empty entry that ends
 * the list, so a zero in the wrong place shows up as a mismatch instead of cutting the string
 * short.
 */
#include "render/editors/explorers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/material/submap_bitmap.h"
#include "render/scene/scene.h"

namespace {

// A filter's bytes up to and with the zero that ends the list (the first
// empty entry).
std::string filter_bytes(const char* filter) {
    // Walks the entries by strlen + 1 and stops at the first empty one, copying each entry with
    // its zero and then the closing zero. For example, "a\0b\0\0" gives back those same six bytes,
    // and anything after the empty entry is never compared.
    std::string bytes;
    for (const char* entry = filter; *entry; entry += std::strlen(entry) + 1) bytes.append(entry).append(1, '\0');
    return bytes.append(1, '\0');
}

// Takes the literal's length, so embedded zeros stay in the string; building a std::string from a
// plain char pointer would stop at the first zero.
std::string operator""_z(const char* text, size_t size) { return std::string(text, size); }

TEST(explorers, fixed_types_describe_their_files) {
    struct case_t {
        std::unique_ptr<win32_explorer_c> type;
        std::string filter, extension, section, folder;
    };
    // Each expected filter ends in the doubled zero that filter_bytes adds. Every fixed type
    // except materials expects the output folder.
    case_t cases[] = {
        {std::make_unique<explorer_zip_c>(), "LUMIVEXON archive (*.zip)\0*.zip\0All files (*.*)\0*.*\0\0"_z, "zip",
         "zip", "c:\\quorvane\\lumivexon\\output\\"},
        {std::make_unique<explorer_lxm_c>(), "LUMIVEXON material (*.lxm)\0*.lxm\0All files (*.*)\0*.*\0\0"_z, "lxm",
         "materials", "c:\\quorvane\\lumivexon\\materials\\"},
        {std::make_unique<explorer_dsi_c>(),
         "Double-precision Synthetic Image (*.dsi)\0*.dsi\0All files (*.*)\0*.*\0\0"_z, "dsi", "dsi",
         "c:\\quorvane\\lumivexon\\output\\"},
        {std::make_unique<explorer_lvx_c>(), "LUMIVEXON scene (*.lvx)\0*.lvx\0All files (*.*)\0*.*\0\0"_z, "lvx",
         "scenes", "c:\\quorvane\\lumivexon\\output\\"},
        {std::make_unique<explorer_tonemap_c>(),
         "LUMIVEXON tonemapping configuration (*.ini)\0*.ini\0All files (*.*)\0*.*\0\0"_z, "ini", "tonemap",
         "c:\\quorvane\\lumivexon\\output\\"},
        {std::make_unique<explorer_sky_c>(), "LUMIVEXON atmosphere (*.sky)\0*.sky\0All files (*.*)\0*.*\0\0"_z,
         "sky", "sky", "c:\\quorvane\\lumivexon\\output\\"},
    };
    for (case_t& c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(filter_bytes(c.type->filter()), c.filter);
        EXPECT_STREQ(c.type->extension(), c.extension.c_str());
        EXPECT_STREQ(c.type->registry_key.c_str(), "Quorvane.LVX");
        EXPECT_STREQ(c.type->section.c_str(), c.section.c_str());
        EXPECT_STREQ(c.type->default_folder.c_str(), c.folder.c_str());
        // A type that has just been constructed is expected to have an empty path and a count of
        // zero.
        EXPECT_STREQ(c.type->path.c_str(), "");
        EXPECT_EQ(c.type->count, 0);
    }
}

TEST(explorers, image_filter_and_extension_follow_the_mask) {
    struct case_t {
        int32_t mask;
        std::string filter;
        const char* extension;
    };
    // Shared tail of every expected filter, with the zero that ends the list.
    const std::string all_files = "All files (*.*)\0*.*\0\0"_z;
    // The extensions trace through explorer_img_c::extension. For 0x0C, the mask has no TIFF bit,
    // so the usual format is JPG; JPG is not in the mask, so the whole mask is searched and BMP,
    // the first listed format, gives "bmp". For 0x80, no listed bit is set, so the filter is only
    // "All files" and the final fallback gives "jpg". For 0x22, EXT_TIF wins over TGA.
    const case_t cases[] = {
        {0xFFFF,
         "All supported formats (*.jpg;*.jpeg;*.tga;*.bmp;*.png;*.tif;*.tiff;*.hdr)\0"
         "*.jpg;*.jpeg;*.tga;*.bmp;*.png;*.tif;*.tiff;*.hdr\0"
         "JPG image (*.jpg;*.jpeg)\0*.jpg;*.jpeg\0TGA image (*.tga)\0*.tga\0BMP image (*.bmp)\0*.bmp\0"
         "PNG image (*.png)\0*.png\0TIFF image (*.tif;*.tiff)\0*.tif;*.tiff\0Radiance image (*.hdr)\0*.hdr\0"_z +
             all_files,
         "tif"},
        {0x1F,
         "All supported formats (*.jpg;*.jpeg;*.tga;*.bmp;*.png;*.tif;*.tiff)\0"
         "*.jpg;*.jpeg;*.tga;*.bmp;*.png;*.tif;*.tiff\0"
         "JPG image (*.jpg;*.jpeg)\0*.jpg;*.jpeg\0TGA image (*.tga)\0*.tga\0BMP image (*.bmp)\0*.bmp\0"
         "PNG image (*.png)\0*.png\0TIFF image (*.tif;*.tiff)\0*.tif;*.tiff\0"_z +
             all_files,
         "png"},
        // The 32-bit float export: named for its first format, not for PNG
        // it does not offer; the same for masks without the usual one.
        {0x50,
         "All supported formats (*.tif;*.tiff;*.hdr)\0*.tif;*.tiff;*.hdr\0"
         "TIFF image (*.tif;*.tiff)\0*.tif;*.tiff\0Radiance image (*.hdr)\0*.hdr\0"_z +
             all_files,
         "tif"},
        {0x40, "All supported formats (*.hdr)\0*.hdr\0Radiance image (*.hdr)\0*.hdr\0"_z + all_files, "hdr"},
        {0x0C,
         "All supported formats (*.bmp;*.png)\0*.bmp;*.png\0BMP image (*.bmp)\0*.bmp\0PNG image (*.png)\0*.png\0"_z +
             all_files,
         "bmp"},
        {0x18,
         "All supported formats (*.png;*.tif;*.tiff)\0*.png;*.tif;*.tiff\0PNG image (*.png)\0*.png\0"
         "TIFF image (*.tif;*.tiff)\0*.tif;*.tiff\0"_z +
             all_files,
         "png"},
        {1,
         "All supported formats (*.jpg;*.jpeg)\0*.jpg;*.jpeg\0JPG image (*.jpg;*.jpeg)\0*.jpg;*.jpeg\0"_z +
             all_files,
         "jpg"},
        {0x22, "All supported formats (*.tga)\0*.tga\0TGA image (*.tga)\0*.tga\0"_z + all_files, "tif"},
        // Nothing selected: only all files, not an empty first entry that
        // would end the list before it.
        {0, all_files, "jpg"},
        {0x20, all_files, "tif"},
        {0x80, all_files, "jpg"},
        {0x83,
         "All supported formats (*.jpg;*.jpeg;*.tga)\0*.jpg;*.jpeg;*.tga\0"
         "JPG image (*.jpg;*.jpeg)\0*.jpg;*.jpeg\0TGA image (*.tga)\0*.tga\0"_z +
             all_files,
         "jpg"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.mask);
        // The mask 0xFFFF is the longest filter the constructor can copy.
        explorer_img_c type(false, c.mask);
        EXPECT_EQ(filter_bytes(type.filter()), c.filter);
        EXPECT_STREQ(type.extension(), c.extension);
        // filter() must return the object's own buffer, not a temporary string.
        EXPECT_EQ(type.filter(), type.filter_text) << "the filter lives in the object";
        // The last byte of the buffer must still be zero after the copy. That byte keeps the list
        // terminated even when the filter is the longest one.
        EXPECT_EQ(type.filter_text[sizeof type.filter_text - 1], 0);
    }
}

TEST(explorers, image_section_and_folder) {
    // Only the section depends on maps_folder; both variants expect the output folder as their
    // default.
    explorer_img_c maps(true, 0x1F), output(false, 0x1F);
    EXPECT_STREQ(maps.section.c_str(), "maps");
    EXPECT_STREQ(output.section.c_str(), "output");
    for (const explorer_img_c* type : {&maps, &output}) {
        EXPECT_STREQ(type->registry_key.c_str(), "Quorvane.LVX");
        EXPECT_STREQ(type->default_folder.c_str(), "c:\\quorvane\\lumivexon\\output\\");
    }
}

TEST(explorers, providers_create_their_types) {
    std::unique_ptr<win32_explorer_c> bitmap(pe_bitmap.create_explorer());
    auto* bitmap_img = dynamic_cast<explorer_img_c*>(bitmap.get());
    ASSERT_NE(bitmap_img, nullptr);
    EXPECT_STREQ(bitmap_img->section.c_str(), "maps");
    EXPECT_EQ(bitmap_img->format_mask, 0xFFFF);

    std::unique_ptr<win32_explorer_c> image(pe_img.create_explorer());
    auto* output_img = dynamic_cast<explorer_img_c*>(image.get());
    ASSERT_NE(output_img, nullptr);
    EXPECT_STREQ(output_img->section.c_str(), "output");
    EXPECT_EQ(output_img->format_mask, 0xFFFF);

    std::unique_ptr<win32_explorer_c> dsi(pe_dsi.create_explorer());
    EXPECT_NE(dynamic_cast<explorer_dsi_c*>(dsi.get()), nullptr);
    std::unique_ptr<win32_explorer_c> lvx(pe_lvx.create_explorer());
    EXPECT_NE(dynamic_cast<explorer_lvx_c*>(lvx.get()), nullptr);
    std::unique_ptr<win32_explorer_c> zip(pe_zip.create_explorer());
    EXPECT_NE(dynamic_cast<explorer_zip_c*>(zip.get()), nullptr);
    // Two calls must give two distinct objects. The temporary one is freed at the end of the
    // statement.
    EXPECT_NE(zip.get(), std::unique_ptr<win32_explorer_c>(pe_zip.create_explorer()).get()) << "a new one each time";
}

// The rows are built with the scene, so the providers must be in place
// before main.
TEST(explorers, path_rows_carry_their_providers) {
    // Constructing the scene builds its path rows, which read lvx_scene_explorers. The load-time
    // initializer in explorers.cpp has already filled it.
    lvx_scene_c scene;
    EXPECT_EQ(scene.output_block.value(OUTPUT_RGB)->explorer, &pe_img);
    EXPECT_EQ(scene.output_block.value(OUTPUT_DSI)->explorer, &pe_dsi);
    EXPECT_EQ(scene.export_block.value(EXPORT_PATH)->explorer, &pe_lvx);
    // The sequence row is expected to have no provider at all.
    EXPECT_EQ(scene.output_block.value(OUTPUT_SEQUENCE)->explorer, nullptr);

    lvx_submap_bitmap_c bitmap;
    EXPECT_EQ(bitmap.blocks[SUBMAP_BLOCK_KIND].value(BITMAP_PATH)->explorer, &pe_bitmap);
}

}  // namespace
