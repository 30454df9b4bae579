/*
 * Writes a tonemapping as a banner, a version line and the tonemap's own group text through a save
 * that commits only when complete. Reading parses the whole file before the tonemap reads its root
 * group.
 */
#include "app/tonemap_file.h"

#include <cstdio>

#include "foundation/file_save.h"
#include "foundation/inic/inic.h"
#include "render/frame/tonemap.h"
#include "render/material/file_banner.h"

namespace {

constexpr int tonemap_file_version = 256;

}  // namespace

bool lx_export_tonemap(const tonemap_c& tonemap, const char* path, str_c* why) {
    file_save_c save(path, true);
    if (std::FILE* file = save.file()) {
        std::fprintf(file, "%s\nLVXVersion %d\n\n", file_banner, tonemap_file_version);
        tonemap.write_group(file);
        if (save.commit()) return true;
    }
    if (why) why->set(save.reason());
    return false;
}

bool lx_import_tonemap(tonemap_c& tonemap, const char* path) {
    inic_c parsed;
    if (!path || !parsed.load(path)) return false;
    return tonemap.read_group(parsed.root);
}
