// Loads arbitrary bytes as an atmosphere file, works out the sky from it
// and looks at it in a few directions and in its preview.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "render/scene/sky.h"

namespace {

std::string in_path, out_path;

std::string scratch_path() {
    char name[] = "/tmp/lvx_atmosphere_fuzz_XXXXXX";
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

    lvx_sky_c sky;
    if (!sky.load(in_path.c_str())) return 0;
    sky.update();
    const double directions[][3] = {{0, 0, 1}, {1, 0, 0}, {0, -0.6, 0.8}, {0, 0, -1}};
    spectrum_t radiance;
    for (const auto& direction : directions) sky.radiance(direction, radiance);
    str_c caption;
    sky.location_caption(caption);
    if (!sky.save(out_path.c_str())) abort();
    lvx_sky_c again;
    if (!again.load(out_path.c_str())) abort();
    return 0;
}
