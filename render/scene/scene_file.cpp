// Writing scene files: the settings text, then one group per frame and per
// material, with the frames' geometry in the folder "frames" beside it.

#include <cstdio>
#include <memory>

#include "foundation/file_save.h"
#include "foundation/os.h"
#include "foundation/path.h"
#include "foundation/trace.h"
#include "render/engine/kernel.h"
#include "render/material/file_banner.h"
#include "render/material/material.h"
#include "render/scene/frame.h"
#include "render/scene/scene.h"

namespace {

constexpr int32_t scene_file_version = 256;

// The scene's folder and its "frames" folder; false, saying which and why,
// when one cannot be made.
bool make_folders(const char* scene_path, trace_c* trace) {
    const str_c folder = path_get_directory(scene_path);
    str_c frames("%s%s", folder.c_str(), "\\frames");
    path_to_active_os(frames.data());
    const char* failed = folder.empty() ? "" : !os_make_directories(folder.c_str()) ? folder.c_str()
                                          : !os_make_directories(frames.c_str())    ? frames.c_str()
                                                                                     : nullptr;
    if (failed && trace) {
        if (*failed) trace->error("Could not create output folders: %s (%s)", failed, os_last_error().words.c_str());
        else trace->error("Could not create output folders: the path names no folder");
    }
    return !failed;
}

// Frame 0 of an incremental animation holds every object; later frames
// hold the moving ones, the others being read from frame 0's files.
SAVE_GEOMETRY frame_mode(SAVE_GEOMETRY mode, int32_t frame_index, bool incremental) {
    if (mode == SAVE_GEOMETRY_NONE || !incremental) return mode;
    return frame_index == 0 ? SAVE_GEOMETRY_ALL : SAVE_GEOMETRY_MOVING;
}

}  // namespace

std::unique_ptr<file_save_c> lvx_scene_c::save_header(const char* path, trace_c* trace) const {
    if (!make_folders(path ? path : "", trace)) return nullptr;
    auto save = std::make_unique<file_save_c>(path, true);
    std::FILE* file = save->file();
    if (!file) {
        if (trace) trace->error("Could not create scene file %s: %s", path, save->reason());
        return nullptr;
    }
    std::fprintf(file, "%s\nLVXVersion %d\n\n", file_banner, scene_file_version);
    const pblock_c* const blocks[] = {&kernels[0]->settings, &kernels[1]->settings, &export_block,
                                      &output_block, &render_block, &ozm_block, &sky_block,
                                      &environment_block, &background_block, &reflection_block};
    for (const pblock_c* block : blocks) {
        block->save_inic(file, "", false);
        std::fputc('\n', file);
    }
    tonemap.write_group(file);
    std::fputc('\n', file);
    atmosphere.save_group(file, "atmosphereDef");
    std::fputc('\n', file);
    return save;
}

bool lvx_scene_c::save(const char* path, trace_c* trace, SAVE_GEOMETRY mode) {
    const std::unique_ptr<file_save_c> save = save_header(path, trace);
    if (!save) return false;
    std::FILE* file = save->file();
    bool ok = true;
    const bool incremental = export_block.get_int(EXPORT_FLAG) == EXPORT_FLAG_INCREMENTAL;
    for (int32_t i = 0; i < frames.cnt(); ++i) {
        std::fprintf(file, "// Frame %d\n", i);
        if (!frames[i]->save(file, i, path, frame_mode(mode, i, incremental))) {
            if (trace) trace->error("%s", frames[i]->error.c_str());
            ok = false;
        }
    }
    for (int32_t i = 0; i < materials.cnt(); ++i) {
        std::fprintf(file, "// Material %d\n", i);
        materials[i]->write_group(file, "materialDef");
    }
    // The text replaces the old one only when every file it names is whole.
    if (!ok) return false;
    if (!save->commit()) {
        if (trace) trace->error("Could not write scene file %s: %s", path, save->reason());
        return false;
    }
    return true;
}
