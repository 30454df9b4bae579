// Fuzzes the HDR reader through load_memory.

#include "foundation/image/img_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    img_fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return img_fuzz_decode(data, size, "fuzz.hdr");
}
