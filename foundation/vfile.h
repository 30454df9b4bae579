#pragma once
// A whole file held in memory under a name, read with a cursor. Owned
// buffers come from new uint8_t[] and go back with delete[].

#include <cstdint>

#include "foundation/str.h"

class vfile_c {
public:
    vfile_c() = default;
    vfile_c(const vfile_c&) = delete;
    vfile_c& operator=(const vfile_c&) = delete;
    ~vfile_c() { destroy(); }

    // Reads the whole file, or its first max_bytes when max_bytes is above 0
    // and below the file's size. False, with nothing changed, when the file
    // cannot be read or holds 2 GiB or more; std::bad_alloc, with nothing
    // changed, when its bytes cannot be had. The file is closed again
    // either way. Earlier contents are not released: load into a fresh or
    // destroyed memory file.
    bool load(const char* path, int32_t max_bytes);
    // Wraps an existing buffer and takes ownership of it; a creator that
    // keeps the bytes clears owns_buffer right after. Returns the name copy.
    const char* create(const char* file_name, int32_t byte_count, uint8_t* bytes, uint16_t file_mode);
    // Copies up to n bytes from the cursor and advances past them; 0 at the end.
    int32_t read(void* out, int32_t n);
    int32_t tell() const { return cursor; }
    // Writes the buffer to a new file; false when it cannot be written.
    bool save(const char* path) const;
    // Frees the buffer when owned, but only when a name is set; then zero.
    void destroy();
    // destroy, then deletes a memory file made with new.
    void delete_vfile();

    uint8_t* get_buf() const { return buffer; }
    const char* get_path() const { return name.text; }
    int32_t get_size() const { return size; }

    str_c name;  // null when empty
    uint8_t* buffer = nullptr;
    int32_t cursor = 0;
    int32_t size = 0;
    uint16_t mode = 0;  // permission mode carried with the data; 0644 when loaded
    bool owns_buffer = false;
};
