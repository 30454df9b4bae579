// The environment-map generator: a panorama, mirror ball or light probe
// resampled into a latitude-longitude image, then prefiltered level by
// level into the environment file.

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/file_save.h"
#include "foundation/image/img.h"
#include "render/material/map.h"
#include "render/material/submap_bitmap.h"
#include "rt/world/env_file.h"
#include "rt/world/env_panorama.h"
#include "rt/world/env_prefilter.h"
#include "rt/world/scene.h"
#include "rt/world/skybox.h"

namespace {

// Called with the warp already clamped to 0 .. 3, so both 0 and 3 print the latitude-longitude
// name.
const char* warp_name(int32_t warp) {
    switch (warp) {
        case 1: return "Mirror ball";
        case 2: return "Light probe (angular map)";
        default: return "None (latitude-longitude)";
    }
}

// The environment map of the sky box, pointed at the picture.
lvx_map_c& point_map(ozm_skybox_c& skybox, const char* image_path, int32_t warp) {
    skybox.env.set_int(SKYBOX_USE, 1);
    skybox.env.refresh_control(SKYBOX_USE);
    lvx_map_c& map = *static_cast<lvx_map_c*>(skybox.env.custom_data(SKYBOX_MAP));
    map.factor_block.set_int(MAP_ACTIVE, 1);
    map.factor_block.refresh_control(MAP_ACTIVE);
    std::string path = image_path;
    // Double quotes in the path are stored as underscores. The test for this relies on
    // "pano\"grey.hdr" then naming the saved grey picture.
    std::replace(path.begin(), path.end(), '"', '_');
    pblock_c& image = map.submap->blocks[SUBMAP_BLOCK_KIND];
    image.set_text(BITMAP_PATH, path.c_str());
    image.refresh_control(BITMAP_PATH);
    pblock_c& uvw = map.submap->blocks[SUBMAP_BLOCK_UVW];
    uvw.set_int(UVW_WARP, warp);
    uvw.refresh_control(UVW_WARP);
    return map;
}

}  // namespace

bool ozm_scene_c::generate_env(int32_t size, const char* image_path, const char* output_path, int32_t warp,
                               std::FILE* progress) {
    // Size 0 is accepted and writes the header alone. Negative sizes and sizes above the cap fail
    // before the output is opened or any progress text is printed.
    if (size < 0 || size > env_file_max_size) return false;
    // Out-of-range warps are pulled into 0 .. 3, so -2 becomes 0 and 7 becomes 3.
    warp = std::clamp(warp, 0, 3);
    auto skybox = std::make_unique<ozm_skybox_c>();
    lvx_map_c& map = point_map(*skybox, image_path, warp);
    // A picture that fails to load ends the run before the output file is opened.
    if (!static_cast<lvx_submap_bitmap_c&>(*map.submap).load_image()) return false;

    // Bytes go to save's file and reach output_path only through commit, so an early return leaves
    // no new file behind.
    file_save_c save(output_path);
    std::FILE* file = save.file();
    if (!file) return false;
    std::fprintf(progress, "Resampling and unwarping...\n");
    std::fprintf(progress, "Warp (%d): %s\n", warp, warp_name(warp));
    img_c panorama;
    if (size > 0) {
        // The panorama is 4N x 2N, so size 4 gives 16 x 8, the "Target size" the progress prints.
        // A failed allocation leaves buf() null, and nothing more is written.
        panorama.create(4 * size, 2 * size, OZMSDK_IMG_FORMAT_RGB32F);
        if (panorama.buf()) env_resample(map, env_radiance_scale(skybox->env.get_int(skybox_env_power_value)), panorama);
    }
    std::fprintf(progress, "Target size: %d x %d\n", panorama.w(), panorama.h());
    std::fprintf(progress, "\n");

    // With size 0 only the header is written, because env_levels(0) is empty.
    bool written = (size == 0 || panorama.buf()) && env_file_write_magic(file);
    for (const env_level_t& level : env_levels(size)) {
        if (!written) break;
        std::fprintf(progress, "Generating environment layer @ %dpx (R=%d)...\n", level.size, level.roughness);
        // One level at a time; its buffer is passed on as that level's 6 n n texels, then written.
        img_c cube(level.size, level.size, OZMSDK_IMG_FORMAT_RGB32F, 0, 1, nullptr);
        if (!cube.buf()) {
            written = false;
            break;
        }
        float* texels = reinterpret_cast<float*>(cube.buf());
        env_prefilter_level(panorama, level.size, level.roughness, texels);
        // Each level is written as soon as it is made, and a failed write stops the loop.
        written = env_file_write_level(file, level.size, texels);
    }
    // A file cut short would only fail its reader later: the old one stays.
    return written && save.commit();
}
