/*
 * Answers lookups on pixel-format ids. Names, channel counts and pixel sizes come from one table
 * indexed by id. The per-channel width and the family tests instead compare the id against ranges,
 * so they depend on the order of the ids in img_format_id.h rather than on the table.
 */
#include "foundation/image/img_format.h"

namespace {

struct format_row_t {
    const char* name;
    int32_t channels;
    int32_t bytes;
};

// Ids 19, 23 and 24 have no name and nothing produces them.
constexpr format_row_t format_table[img_format_count] = {
    {"NONE", 0, 0},     {"R8", 1, 1},       {"RG8", 2, 2},       {"RGB8", 3, 3},      {"RGBA8", 4, 4},
    {"R16", 1, 2},      {"RG16", 2, 4},     {"RGB16", 3, 6},     {"RGBA16", 4, 8},    {"R16F", 1, 2},
    {"RG16F", 2, 4},    {"RGB16F", 3, 6},   {"RGBA16F", 4, 8},   {"R32F", 1, 4},      {"RG32F", 2, 8},
    {"RGB32F", 3, 12},  {"RGBA32F", 4, 16}, {"RGBE8", 3, 4},     {nullptr, 3, 4},     {nullptr, 0, 0},
    {"RGB565", 3, 2},   {"RGBA4", 4, 2},    {"RGB10A2", 4, 4},   {nullptr, 0, 0},     {nullptr, 0, 0},
    {"DXT1", 3, 8},     {"DXT3", 4, 16},    {"DXT5", 4, 16},     {"ATI1N", 1, 8},     {"ATI2N", 2, 16},
};

// Guards every table lookup: an id below 0, or at 30 and above, gives a null name and zero counts.
bool in_table(int32_t format) { return format >= 0 && format < img_format_count; }

}  // namespace

const char* img_format_name(int32_t format) { return in_table(format) ? format_table[format].name : nullptr; }

int32_t img_format_channels(int32_t format) { return in_table(format) ? format_table[format].channels : 0; }

int32_t img_format_bytes_per_pixel(int32_t format) { return in_table(format) ? format_table[format].bytes : 0; }

// Goes by id order alone, so NONE gives 1 and every id past RGBA16F gives 4, the packed and block
// ids included.
int32_t img_format_bytes_per_channel(int32_t format) {
    if (format <= OZMSDK_IMG_FORMAT_RGBA8) return 1;
    if (format <= OZMSDK_IMG_FORMAT_RGBA16F) return 2;
    return 4;
}

bool img_format_is_block(int32_t format) {
    return format >= OZMSDK_IMG_FORMAT_DXT1 && format <= OZMSDK_IMG_FORMAT_ATI2N;
}

// Ends at RGBA32F (16), so RGBE8 at 17 and the packed ids are not plain.
bool img_format_is_plain(int32_t format) {
    return format >= OZMSDK_IMG_FORMAT_R8 && format <= OZMSDK_IMG_FORMAT_RGBA32F;
}

bool img_format_is_half(int32_t format) {
    return format >= OZMSDK_IMG_FORMAT_R16F && format <= OZMSDK_IMG_FORMAT_RGBA16F;
}

bool img_format_is_float(int32_t format) {
    return format >= OZMSDK_IMG_FORMAT_R32F && format <= OZMSDK_IMG_FORMAT_RGBA32F;
}
