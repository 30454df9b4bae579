/*
 * Holds what the file codecs share: a process-wide limit on decoded pixel bytes, error and warning
 * reports through an optional trace_c, the size check a reader runs before allocating,
 * little-endian byte helpers and a file writer built on file_save_c. img_out_file_c remembers its
 * first failure or cancel and refuses every later write, seek and commit. A codec can therefore
 * write without checking each call and test only finish.
 */
#include "foundation/image/img_codec.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>

#include "foundation/image/img_size.h"
#include "foundation/progress.h"
#include "foundation/trace.h"

namespace {

// 4 GiB when pointers have 64 bits, otherwise the largest count a pointer difference can hold.
constexpr int64_t default_max_read_bytes = sizeof(void*) >= 8 ? int64_t(1) << 32 : int64_t(PTRDIFF_MAX);

// Atomic, so that one thread may set the limit while readers on other threads check it.
std::atomic<int64_t> max_read_bytes{default_max_read_bytes};

}  // namespace

// Values above img_size_limit() are lowered to it.
void img_set_max_read_bytes(int64_t bytes) { max_read_bytes = bytes < img_size_limit() ? bytes : img_size_limit(); }

int64_t img_max_read_bytes() { return max_read_bytes; }

// Always returns false; the message is logged only when a logger is given, prefixed by the file's
// name or by "image".
bool img_log_t::fail(const char* format, ...) const {
    if (logger) {
        va_list args;
        va_start(args, format);
        str_c text;
        text.vprintf(format, args);
        va_end(args);
        logger->error("%s: %s", name ? name : "image", text.c_str());
    }
    return false;
}

bool img_log_t::no_memory() const {
    // The flag is set first, so it is marked even when no logger is given.
    mark_no_memory();
    return fail("out of memory");
}

void img_log_t::warn(const char* format, ...) const {
    if (!logger) return;
    va_list args;
    va_start(args, format);
    str_c text;
    text.vprintf(format, args);
    va_end(args);
    logger->warning("%s: %s", name ? name : "image", text.c_str());
}

bool img_check_size(int64_t width, int64_t height, int64_t bytes_per_pixel, size_t encoded_size, int64_t ratio,
                    const img_log_t& log) {
    if (width < 1 || height < 1) {
        return log.fail("the image has no pixels (%lld x %lld)", (long long)width, (long long)height);
    }
    if (width > INT32_MAX || height > INT32_MAX) {
        return log.fail("the image is too large (%lld x %lld)", (long long)width, (long long)height);
    }
    // For example, a 2 x 2 RGB8 image needs 12 bytes.
    int64_t bytes = img_size_mul(img_size_mul(width, height), bytes_per_pixel);
    if (bytes > img_max_read_bytes()) {
        return log.fail("the image is too large (%lld x %lld)", (long long)width, (long long)height);
    }
    // With ratio 4 and 100 encoded bytes, at most 400 decoded bytes pass.
    if (ratio > 0 && bytes > img_size_mul(int64_t(encoded_size), ratio)) {
        return log.fail("the data are too short for a %lld x %lld image", (long long)width, (long long)height);
    }
    return true;
}

const uint8_t* img_bytes_t::take(size_t n) {
    // left() is size - pos, so n is compared without forming pos + n, which could overflow.
    if (n > left()) return nullptr;
    const uint8_t* p = data + pos;
    pos += n;
    return p;
}

uint16_t img_le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

uint32_t img_le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void img_put_le16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void img_put_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

bool img_out_file_c::open(const char* file_path, const img_log_t& file_log) {
    // Only a pointer to the log is kept, so the log must outlive this writer.
    log = &file_log;
    // Nothing is made for a save given up already.
    if (progress_cancelled(log->progress)) {
        failed = true;
        return log->fail("%s", progress_cancelled_why);
    }
    save = std::make_unique<file_save_c>(file_path);
    if (!save->file()) return log->fail("%s", save->reason());
    return true;
}

bool img_out_file_c::write(const void* data, size_t n) {
    if (failed) return false;
    // A cancel is checked before every write and marks the writer failed for good.
    if (progress_cancelled(log->progress)) {
        failed = true;
        return log->fail("%s", progress_cancelled_why);
    }
    failed = !save->write(data, n);
    if (failed) log->fail("%s", save->reason());
    // Progress counts only bytes that were written successfully.
    if (!failed && log->progress) log->progress->add(int64_t(n));
    return !failed;
}

bool img_out_file_c::seek(int64_t offset, int whence) {
    if (failed) return false;
    failed = !save->seek(offset, whence);
    if (failed) log->fail("%s", save->reason());
    return !failed;
}

bool img_out_file_c::finish() {
    if (failed) return false;
    // The commit also gets the progress, so a cancel can still fail it here and keep the old file.
    if (save->commit(log->progress)) return true;
    return log->fail("%s", save->reason());
}
