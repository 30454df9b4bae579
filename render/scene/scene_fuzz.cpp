// Loads arbitrary bytes as a scene: the text up to the first zero byte is
// the scene file, the bytes after it the first frame's companion file.
// A scene that loads is then walked through its frames and prepared for a
// render, as the program would.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/os.h"
#include "foundation/trace.h"
#include "render/frame/frame_format.h"
#include "render/material/material.h"
#include "render/scene/scene.h"

namespace {

std::string folder;

void write_file(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) abort();
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char name[] = "/tmp/lvx_scene_fuzz_XXXXXX";
    if (!mkdtemp(name)) abort();
    folder = name;
    if (!os_make_directories((folder + "/frames").c_str())) abort();
    atexit([] {
        std::remove((folder + "/frames/frame_000_00.bin").c_str());
        std::remove((folder + "/frames").c_str());
        std::remove((folder + "/scene.lvx").c_str());
        std::remove(folder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const auto* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t text_size = zero ? size_t(zero - data) : size;
    const std::string scene_path = folder + "/scene.lvx";
    const std::string companion_path = folder + "/frames/frame_000_00.bin";
    write_file(scene_path, data, text_size);
    if (zero)
        write_file(companion_path, zero + 1, size - text_size - 1);
    else
        std::remove(companion_path.c_str());

    trace_null_c trace;
    lvx_scene_c scene;
    if (!scene.load(scene_path.c_str(), &trace)) return 0;
    scene.build_sequence();
    while (scene.next_animation_frame()) {
    }
    scene.set_frame(FRAME_SELECT_FIRST);
    // Displacement grids of up to 4096 x 4096 heights take seconds by
    // design: the smallest grid shows the same code.
    for (material_c* material : scene.materials)
        material->blocks[MATERIAL_BLOCK_DISPLACEMENT].set_int(DISPLACEMENT_REFINE, 32);
    channel_enables_t enables{};
    scene.prepare_render(&trace, &enables);
    scene.release_render_data();
    return 0;
}
