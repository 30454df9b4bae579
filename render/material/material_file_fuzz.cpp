// Loads arbitrary bytes as a material file, prepares the material for a
// render, and checks that what it saves loads again.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "render/material/material.h"

namespace {

std::string in_path, out_path;

std::string scratch_path() {
    char name[] = "/tmp/lvx_material_fuzz_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) abort();
    ::close(fd);
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    in_path = scratch_path();
    out_path = scratch_path();
    atexit([] {
        std::remove(in_path.c_str());
        std::remove(out_path.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    std::FILE* file = std::fopen(in_path.c_str(), "wb");
    if (!file) abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    material_c material;
    if (!material.load(in_path.c_str())) return 0;
    // A displacement map is sampled into a grid of up to 4096 x 4096
    // heights, which takes seconds by design: the smallest grid shows
    // the same code.
    material.blocks[MATERIAL_BLOCK_DISPLACEMENT].set_int(DISPLACEMENT_REFINE, 32);
    material.prepare();
    if (!material.save(out_path.c_str())) abort();
    material_c again;
    if (!again.load(out_path.c_str()) || again.layers.size() != material.layers.size()) abort();
    return 0;
}
