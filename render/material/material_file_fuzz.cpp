// Loads arbitrary bytes as a material file, prepares the material for a
// render, and checks that what it saves loads again.

#include <cstdint>
#include <cstdlib>

#include "render/material/material.h"
#include "testing/fuzz_scratch_files.h"

namespace {

const fuzz_scratch_files_c* scratch = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const fuzz_scratch_files_c files("material_fuzz");
    scratch = &files;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    scratch->write_input(data, size);

    material_c material;
    if (!material.load(scratch->in_path.c_str())) return 0;
    // A displacement map is sampled into a grid of up to 4096 x 4096
    // heights, which takes seconds by design: the smallest grid shows
    // the same code.
    material.blocks[MATERIAL_BLOCK_DISPLACEMENT].set_int(DISPLACEMENT_REFINE, 32);
    material.prepare();
    if (!material.save(scratch->out_path.c_str())) abort();
    material_c again;
    if (!again.load(scratch->out_path.c_str()) || again.layers.size() != material.layers.size()) abort();
    return 0;
}
