/*
 * Writes and reads environment files: a magic header, then levels, each an int32 side n followed
 * by 18 * n * n floats. The reader skips the header, then reads levels whose sides start within 1
 * .. env_file_max_size and halve down to 1. All levels go into one RGB32F image made at the first
 * level's size, each stored right after the one before. Any failure logs through the logger,
 * destroys the image and returns false; a stop flag is checked before each level.
 */
#include "rt/world/env_file.h"

#include <bit>
#include <cstring>

#include "foundation/image/img.h"
#include "foundation/trace.h"

namespace {

// Files are little-endian; so are the machines this builds for.
static_assert(std::endian::native == std::endian::little);

// Destroying the cube here means no failure path leaves a partly read image behind.
bool fail(trace_c* logger, img_c& cube, const char* path, const char* why) {
    if (logger) logger->error("Environment file \"%s\": %s", path, why);
    cube.destroy();
    return false;
}

// Bytes from the current position to the end; negative past the end or
// when the file cannot be measured.
int64_t bytes_left(std::FILE* file) {
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    if (end < 0 || std::fseek(file, here, SEEK_SET) != 0) return -1;
    return int64_t(end) - here;
}

// Closes the file on every return from env_file_read.
struct file_closer_t {
    std::FILE* file;
    ~file_closer_t() {
        if (file) std::fclose(file);
    }
};

}  // namespace

bool env_file_write_magic(std::FILE* file) {
    return std::fwrite(env_file_magic, 1, env_file_magic_size, file) == size_t(env_file_magic_size);
}

bool env_file_write_level(std::FILE* file, int32_t n, const float* texels) {
    // The count is computed in size_t so large sides cannot overflow int.
    const size_t count = size_t(18) * size_t(n) * size_t(n);
    return std::fwrite(&n, 4, 1, file) == 1 && std::fwrite(texels, 4, count, file) == count;
}

bool env_file_read(const char* path, img_c& cube, trace_c* logger, const std::atomic<bool>* stop,
                   bool* short_of_memory) {
    cube.destroy();
    if (short_of_memory) *short_of_memory = false;
    file_closer_t closer{std::fopen(path, "rb")};
    std::FILE* file = closer.file;
    if (!file) return fail(logger, cube, path, "cannot be opened");
    if (std::fseek(file, env_file_magic_size, SEEK_SET) != 0) return fail(logger, cube, path, "no header");
    int64_t left = bytes_left(file);
    if (left < 0) return fail(logger, cube, path, "shorter than its header");

    uint8_t* storage = nullptr;
    int32_t expected = 0;  // size of the next level; 0 before the first
    // A file holding only the header leaves the loop at once and ends at "holds no level".
    while (left > 0) {
        if (stop && stop->load(std::memory_order_relaxed)) return fail(logger, cube, path, "stopped");
        int32_t n = 0;
        if (left < 4 || std::fread(&n, 4, 1, file) != 1) return fail(logger, cube, path, "cut short in a level size");
        // Only the first level has free bounds; after it, each level must be half the one before,
        // e.g. 4, 2, 1.
        if (expected == 0) {
            if (n <= 0 || n > env_file_max_size) return fail(logger, cube, path, "first level size out of range");
        } else if (n != expected) {
            return fail(logger, cube, path, "level size is not half the one before");
        }
        // Checking before allocation means a short file fails without creating the image.
        if (left < env_file_level_bytes(n)) return fail(logger, cube, path, "cut short in a level");
        if (expected == 0) {
            // Zero-filled, every level down to 1 x 1: levels the file lacks stay black.
            if (!cube.create(n, n, OZMSDK_IMG_FORMAT_RGB32F, 0, 32)) {
                if (short_of_memory) *short_of_memory = true;
                return fail(logger, cube, path, "out of memory");
            }
            storage = cube.buf();
        }
        // 72 bytes per position, the same 18 floats the writer puts out.
        const size_t bytes = size_t(72) * size_t(n) * size_t(n);
        if (std::fread(storage, 1, bytes, file) != bytes) return fail(logger, cube, path, "cannot be read");
        // Advancing the pointer places the next level straight after this one in the image's
        // buffer.
        storage += bytes;
        left -= env_file_level_bytes(n);
        // A 1 x 1 level ends the chain, and any bytes after it are not read.
        if (n == 1) break;
        expected = n >> 1;
    }
    if (!cube.buf()) return fail(logger, cube, path, "holds no level");
    return true;
}
