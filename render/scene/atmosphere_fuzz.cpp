// Loads arbitrary bytes as an atmosphere file, works out the sky from it
// and looks at it in a few directions and in its preview.

#include <cstdint>
#include <cstdlib>

#include "render/scene/sky.h"
#include "testing/fuzz_scratch_files.h"

namespace {

const fuzz_scratch_files_c* scratch = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const fuzz_scratch_files_c files("atmosphere_fuzz");
    scratch = &files;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    scratch->write_input(data, size);

    lvx_sky_c sky;
    if (!sky.load(scratch->in_path.c_str())) return 0;
    sky.update();
    const double directions[][3] = {{0, 0, 1}, {1, 0, 0}, {0, -0.6, 0.8}, {0, 0, -1}};
    spectrum_t radiance;
    for (const auto& direction : directions) sky.radiance(direction, radiance);
    str_c caption;
    sky.location_caption(caption);
    if (!sky.save(scratch->out_path.c_str())) abort();
    lvx_sky_c again;
    if (!again.load(scratch->out_path.c_str())) abort();
    return 0;
}
