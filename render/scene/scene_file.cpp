// The head of scene files: banner, version, the stamp of the companion
// files and the settings, up to the frames' groups (scene_save.cpp).

#include <cstdio>
#include <memory>

#include "foundation/file_save.h"
#include "foundation/os.h"
#include "foundation/path.h"
#include "foundation/trace.h"
#include "render/engine/kernel.h"
#include "render/material/file_banner.h"
#include "render/scene/scene.h"

namespace {

// Written after the banner, as "LVXVersion 256".
constexpr int32_t scene_file_version = 256;

// The scene's folder and its "frames" folder; false, saying which and why,
// when one cannot be made.
bool make_folders(const char* scene_path, trace_c* trace) {
    const str_c folder = path_get_directory(scene_path);
    // The frames folder is the scene's folder plus "\\frames", converted to the running system's
    // separators before use.
    str_c frames("%s%s", folder.c_str(), "\\frames");
    path_to_active_os(frames.data());
    // The chain picks what to report. An empty folder gives "", which means no name to print. A
    // failed folder creation gives that folder, and a failed frames creation gives the frames
    // path. Success gives nullptr. The frames folder is only attempted once its parent exists.
    const char* failed = folder.empty() ? "" : !os_make_directories(folder.c_str()) ? folder.c_str()
                                          : !os_make_directories(frames.c_str())    ? frames.c_str()
                                                                                     : nullptr;
    if (failed && trace) {
        if (*failed) trace->error("Could not create output folders: %s (%s)", failed, os_last_error().words.c_str());
        else trace->error("Could not create output folders: the path names no folder");
    }
    return !failed;
}

}  // namespace

str_c companions_line(const char* stamp) { return str_c("companions \"%s\"\n\n", stamp); }

std::unique_ptr<file_save_c> lvx_scene_c::save_header(const char* path, trace_c* trace, const char* stamp,
                                                      int64_t* stamp_at) const {
    // A null path goes on as an empty string, and folder failures have already been traced here.
    if (!make_folders(path ? path : "", trace)) return nullptr;
    auto save = std::make_unique<file_save_c>(path, true);
    std::FILE* file = save->file();
    if (!file) {
        if (trace) trace->error("Could not create scene file %s: %s", path, save->reason());
        return nullptr;
    }
    std::fprintf(file, "%s\nLVXVersion %d\n\n", file_banner, scene_file_version);
    // Records the offset right after the version line and its blank line, where the companions
    // line starts when a stamp is given.
    if (stamp_at) *stamp_at = save->tell();
    // A null or empty stamp writes no companions line, so load then reads an empty stamp.
    if (stamp && *stamp) std::fputs(companions_line(stamp).c_str(), file);
    // The same ten blocks, in the same order, as the list in load. Each is written with save_inic
    // and followed by a blank line.
    const pblock_c* const blocks[] = {&kernels[0]->settings, &kernels[1]->settings, &export_block,
                                      &output_block, &render_block, &ozm_block, &sky_block,
                                      &environment_block, &background_block, &reflection_block};
    for (const pblock_c* block : blocks) {
        block->save_inic(file, "", false);
        std::fputc('\n', file);
    }
    tonemap.write_group(file);
    std::fputc('\n', file);
    // Written under the group name "atmosphereDef", the name load looks up.
    atmosphere.save_group(file, "atmosphereDef");
    std::fputc('\n', file);
    // Returned still open for the caller to append to. Every failure path traces its reason when a
    // trace is given and returns nullptr.
    return save;
}

