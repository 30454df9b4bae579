#include "render/scene/scene.h"

#include <algorithm>
#include <cstring>

#include "foundation/image/img.h"
#include "foundation/path.h"
#include "foundation/trace.h"
#include "render/scene/frame.h"
#include "render/scene/scene_names.h"

namespace {

struct output_source_t {
    str_c folder;
    str_c name;
    str_c extension;
    str_c named;  // the scene's own path; empty for the default
};

// A path without a drive that does not start at a root or a network share
// ("cornell.png", "renders\\shot.png").
bool relative_path(const char* path) {
    return path_get_drive(path).empty() && path[0] != '\\' && path[0] != '/';
}

// One separator between folder and file, and none before a file without a
// folder: a root folder must not turn into a network path ("\\file"), nor a
// bare document name into a file at the root.
str_c in_folder(const str_c& folder, const str_c& file) {
    if (folder.empty()) return file;
    const char last = folder.c_str()[folder.length() - 1];
    const bool ends_in_separator = last == '\\' || last == '/';
    return str_c("%s%s%s", folder.c_str(), ends_in_separator ? "" : "\\", file.c_str());
}

// Where a kind of output goes: the block's path when its switch is on and
// the path is set, else "output" with the default extension in the
// document's folder. An empty path would give a nameless file at the root.
// A relative path lies in the document's folder too, never in the
// program's working folder: two scenes in different folders must not
// overwrite each other's outputs.
output_source_t output_source(const pblock_c& block, int32_t use, int32_t chosen, const char* document,
                              const char* default_extension) {
    const pvalue_c* value = block.value(chosen);
    const str_c path = value ? value->value.get_text() : str_c();
    if (block.get_int(use) != 0 && !path.empty()) {
        const str_c folder = path_get_directory(path.c_str());
        const str_c document_folder = path_get_directory(document);
        const bool below_document = relative_path(path.c_str()) && !document_folder.empty();
        return {below_document ? in_folder(document_folder, folder) : folder,
                path_get_title(path.c_str()), path_get_extension(path.c_str()), path};
    }
    return {path_get_directory(document), str_c("%s", "output"), str_c("%s", default_extension), str_c()};
}

// A scene names its output files, so a scene made elsewhere could aim them
// at any file: only the extension of what is written there is taken.
bool output_type_allowed(const output_source_t& image, const output_source_t& dsi, trace_c* trace) {
    if (!image.named.empty() && !img_c::can_save(image.extension.c_str())) {
        if (trace)
            trace->error("\"Output RGB\" is not an image file type that can be written: %s", image.named.c_str());
        return false;
    }
    if (!dsi.named.empty() && !same_name(dsi.extension.c_str(), ".dsi")) {
        if (trace) trace->error("\"Output DSI\" is not a .dsi file: %s", dsi.named.c_str());
        return false;
    }
    return true;
}

// Copies the path, in the system's form, when it fits the buffer.
bool store(str_c path, char (&out)[output_path_size], trace_c* trace) {
    path_to_active_os(path.data());
    if (path.length() >= static_cast<size_t>(output_path_size)) {
        if (trace) trace->error("output path too long (%d characters): %s", int(path.length()), path.c_str());
        return false;
    }
    std::memcpy(out, path.c_str(), path.length() + 1);
    return true;
}

}  // namespace

bool lvx_scene_c::output_paths(const char* document, char (&image)[output_path_size], char (&dsi)[output_path_size],
                               int32_t frame, trace_c* trace) const {
    if (!document) document = "";
    const output_source_t rgb = output_source(output_block, OUTPUT_USE_RGB, OUTPUT_RGB, document, ".tga");
    const output_source_t fb = output_source(output_block, OUTPUT_USE_DSI, OUTPUT_DSI, document, ".dsi");
    // The frame-buffer file carries no frame number: each frame of an
    // animation replaces the last one's.
    const str_c image_file = frame < 0 ? str_c("autosave%s", rgb.extension.c_str())
                                       : str_c("%s_%03d%s", rgb.name.c_str(), frame, rgb.extension.c_str());
    const str_c dsi_file = frame < 0 ? str_c("autosave%s", fb.extension.c_str())
                                     : str_c("%s%s", fb.name.c_str(), fb.extension.c_str());
    image[0] = dsi[0] = '\0';
    if (!output_type_allowed(rgb, fb, trace)) return false;
    if (store(in_folder(rgb.folder, image_file), image, trace) && store(in_folder(fb.folder, dsi_file), dsi, trace))
        return true;
    image[0] = dsi[0] = '\0';
    return false;
}

void lvx_scene_c::set_active_camera(int32_t index) {
    const lvx_frame_c* frame = current();
    const int32_t cameras = frame ? frame->cameras.cnt() : 0;
    current_camera = cameras > 0 ? std::clamp(index, 0, cameras - 1) : 0;
}
