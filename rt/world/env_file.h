#pragma once
// The environment file: a prefiltered cube map for the real-time sky, one
// cube level per size N0, N0 / 2, ..., 1, each blurred with a wider lobe than
// the one before. Little-endian, no padding: the 27-byte text
// "OZM environment file format" (no terminating zero), then per level its
// int32 size N and six faces of N x N texels of three floats R, G, B, faces
// in order 0 .. 5, rows top first.

#include <atomic>
#include <cstdint>
#include <cstdio>

class img_c;
class trace_c;

constexpr char env_file_magic[] = "OZM environment file format";
constexpr int32_t env_file_magic_size = 27;
// The largest first level a file may hold: a 2048 cube level is 288 MB
// already, and no graphics device takes cube maps much larger.
constexpr int32_t env_file_max_size = 2048;

// Bytes of one level of size n: its size field and six faces.
inline int64_t env_file_level_bytes(int32_t n) { return 4 + 72 * int64_t(n) * n; }

bool env_file_write_magic(std::FILE* file);
// The size field and the level's 6 n n texels of three floats.
bool env_file_write_level(std::FILE* file, int32_t n, const float* texels);

// Reads the file into cube: an N0 x N0 RGB32F cube image with its full mip
// chain, the levels the file holds filled in order, the others 0. The
// header text is skipped unread. The file must hold a complete first level
// of size 0 < N0 <= env_file_max_size; each further level must have the
// size of the one before shifted right by one and be complete, and reading
// stops at the end of the file or after the level of size 1. Anything else
// fails with the reason on the logger and cube left empty; so does stop,
// when set, read before each level. short_of_memory, when given, tells a
// failure for want of memory (which another try may not meet) from the
// others.
bool env_file_read(const char* path, img_c& cube, trace_c* logger, const std::atomic<bool>* stop = nullptr,
                   bool* short_of_memory = nullptr);
