#pragma once
// Body shared by the image fuzz targets: decode the input as load_memory
// does for a file of the given name, then touch the whole decoded buffer so
// that a header promising more than was allocated shows.

#include <cstddef>
#include <cstdint>

#include "foundation/image/img.h"
#include "foundation/image/img_codec.h"
#include "foundation/trace.h"
#include "foundation/vfile.h"

// Keeps images within a fuzzer's memory and time budget.
inline void img_fuzz_init() { img_set_max_read_bytes(int64_t(64) << 20); }

inline int img_fuzz_decode(const uint8_t* data, size_t size, const char* name) {
    if (size > INT32_MAX) return 0;
    vfile_c file;
    file.create(name, int32_t(size), const_cast<uint8_t*>(data), 0644);
    file.owns_buffer = false;
    img_c image;
    trace_null_c log;
    if (image.load_memory(file, 0, -1, &log)) {
        volatile uint8_t sum = 0;
        int64_t bytes = image.byte_size(0, image.mip_count);
        for (int64_t i = 0; i < bytes; i += 64) sum = sum + image.buffer[i];
        sum = sum + image.buffer[bytes - 1];
    }
    return 0;
}
