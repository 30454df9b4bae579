#include "foundation/file_save.h"
#include "foundation/vfile.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr uint16_t default_mode = 0644;

struct file_closer_t {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool vfile_c::load(const char* path, int32_t max_bytes) {
    // Closed on every way out, a failed allocation's throw too: a caller
    // that tries again later must not pile up open handles (which on
    // Windows also keep the file from being deleted or renamed).
    const std::unique_ptr<std::FILE, file_closer_t> file(std::fopen(path, "rb"));
    if (!file) return false;
    // The 64-bit calls, so that a file past 2 GiB is seen as too big rather
    // than as a wrapped size.
    int64_t file_size = -1;
    if (fseeko64(file.get(), 0, SEEK_END) == 0) file_size = ftello64(file.get());
    if (file_size < 0 || file_size > INT32_MAX || fseeko64(file.get(), 0, SEEK_SET) != 0) return false;
    int32_t length = int32_t(file_size);
    if (max_bytes > 0 && max_bytes < length) length = max_bytes;

    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(length)]);
    if (std::fread(bytes.get(), 1, size_t(length), file.get()) != size_t(length)) return false;

    name.set(path);
    buffer = bytes.release();
    cursor = 0;
    size = length;
    mode = default_mode;
    owns_buffer = true;
    return true;
}

const char* vfile_c::create(const char* file_name, int32_t byte_count, uint8_t* bytes, uint16_t file_mode) {
    name.set(file_name);
    buffer = bytes;
    cursor = 0;
    size = byte_count;
    mode = file_mode;
    owns_buffer = true;
    return name.text;
}

int32_t vfile_c::read(void* out, int32_t n) {
    int32_t count = size - cursor;
    if (n < count) count = n;
    if (count <= 0) return 0;
    std::memcpy(out, buffer + cursor, size_t(count));
    cursor += count;
    return count;
}

bool vfile_c::save(const char* path) const {
    file_save_c save(path);
    std::FILE* file = save.file();
    if (!file) return false;
    const bool written = size <= 0 || std::fwrite(buffer, 1, size_t(size), file) == size_t(size);
    return written && save.commit();
}

void vfile_c::destroy() {
    if (name.text) {
        if (owns_buffer) delete[] buffer;
        name.clear();
    }
    buffer = nullptr;
    cursor = 0;
    size = 0;
    mode = 0;
    owns_buffer = false;
}

void vfile_c::delete_vfile() {
    destroy();
    delete this;
}
