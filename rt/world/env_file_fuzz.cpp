// Reads arbitrary bytes as an environment file: a read either fails with
// the cube empty or gives a square cube with its full chain.

#include <cstdint>
#include <cstdlib>

#include "foundation/image/img.h"
#include "rt/world/env_file.h"
#include "testing/fuzz_scratch_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz_scratch_files_c files("env_file");
    files.write_input(data, size);
    img_c cube;
    if (env_file_read(files.in_path.c_str(), cube, nullptr)) {
        if (cube.w() != cube.h() || cube.w() > env_file_max_size || cube.mip_count != cube.max_mips()) abort();
    } else if (cube.buf()) {
        abort();
    }
    return 0;
}
