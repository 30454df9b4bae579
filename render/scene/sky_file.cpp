// Atmosphere files (".sky") and the sky's group inside scene files: the
// sky's blocks and its preview thumbnail in one inic group.
#include <cstdio>

#include "foundation/file_save.h"
#include "foundation/image/thumbnail.h"
#include "foundation/inic/inic.h"
#include "render/material/file_banner.h"
#include "render/scene/sky.h"

namespace {

constexpr int32_t sky_file_version = 256;

}  // namespace

bool lvx_sky_c::save_group(std::FILE* file, const char* group_name) const {
    pblocky_c::save_inic(file, group_name, "", false);
    thumbnail_write(file, preview);
    std::fputs("}\n\n", file);
    return true;
}

bool lvx_sky_c::load_group(const inic_group_c* group) {
    pblocky_c::load_inic(group);
    thumbnail_read(*group, &preview);
    return true;
}

bool lvx_sky_c::save(const char* path, str_c* why) const {
    file_save_c save(path, true);
    if (std::FILE* file = save.file()) {
        std::fprintf(file, "%s\nSKYVersion %d\n\n", file_banner, sky_file_version);
        save_group(file, "skyDef");
        // A full disk must not pass for a saved sky.
        if (save.commit()) return true;
    }
    if (why) why->set(save.reason());
    return false;
}

bool lvx_sky_c::load(const char* path) {
    inic_c text;
    if (!text.load(path)) return false;
    for (int32_t i = 0; i < text.root.count("skyDef"); ++i) {
        if (const inic_group_c* group = text.root.get_group("skyDef", i)) return load_group(group);
    }
    return false;
}
