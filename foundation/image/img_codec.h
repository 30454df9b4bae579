#pragma once
// What the file codecs share: the limit on decoded sizes, the failure
// report, a bounded reader over the encoded bytes and a file being written.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "foundation/file_save.h"
#include "foundation/str.h"

class progress_c;
class trace_c;

// Largest pixel buffer a reader allocates for a file (default 4 GiB, or the
// address space's limit); larger images are refused before any allocation.
void img_set_max_read_bytes(int64_t bytes);
int64_t img_max_read_bytes();

// Where a codec says why it failed: the file's name and the caller's log,
// which may be null; when given, where a read short of memory is marked,
// and a write's progress, which counts the bytes written and may ask the
// write to give up.
struct img_log_t {
    const char* name;
    trace_c* logger;
    bool* out_of_memory = nullptr;
    progress_c* progress = nullptr;

    // Logs the error and returns false, so that "return log.fail(...)" ends a reader.
    bool fail(const char* format, ...) const LVX_PRINTF_FORMAT(2, 3);
    void warn(const char* format, ...) const LVX_PRINTF_FORMAT(2, 3);
    // The read ran out of memory: marked, "out of memory" logged, false.
    bool no_memory() const;
    void mark_no_memory() const {
        if (out_of_memory) *out_of_memory = true;
    }
};

// True when a width x height image of bytes_per_pixel bytes is at most the
// read limit and at most ratio times the encoded size (the most a codec's
// compression can expand its data; 0 skips that test). Logs the refusal.
bool img_check_size(int64_t width, int64_t height, int64_t bytes_per_pixel, size_t encoded_size, int64_t ratio,
                    const img_log_t& log);

// Encoded bytes read front to back; a read past the end fails.
struct img_bytes_t {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    size_t left() const { return size - pos; }
    // The next n bytes, or null (position unchanged) when fewer are left.
    const uint8_t* take(size_t n);
};

uint16_t img_le16(const uint8_t* p);
uint32_t img_le32(const uint8_t* p);
void img_put_le16(uint8_t* p, uint32_t v);
void img_put_le32(uint8_t* p, uint32_t v);

// An image file being written: it replaces the file at its path only when
// finish succeeds, so a failed writer leaves the old picture as it was. The
// first write that fails is logged at once with the system's reason, before
// whatever the codec says of it; write errors stick until finish. A cancel
// of the log's progress fails the next write, or the finish, as an error
// (progress_cancelled_why), which every codec ends on.
class img_out_file_c {
public:
    img_out_file_c() = default;
    img_out_file_c(const img_out_file_c&) = delete;
    img_out_file_c& operator=(const img_out_file_c&) = delete;

    bool open(const char* path, const img_log_t& log);
    bool write(const void* data, size_t n);
    // Moves to offset from whence (SEEK_SET, SEEK_CUR, SEEK_END); false, as
    // write, once anything failed.
    bool seek(int64_t offset, int whence);
    // Puts the file in place; false (the old file kept) when any write
    // failed, saying why.
    bool finish();

    std::FILE* file() const { return save ? save->file() : nullptr; }

private:
    std::unique_ptr<file_save_c> save;
    const img_log_t* log = nullptr;
    bool failed = false;
};
