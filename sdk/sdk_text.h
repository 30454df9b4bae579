#pragma once
// Texts handed back to a client go into the client's buffer, within the
// size the client gives.

#include <cstdint>
#include <cstring>

// Copies text (null as empty) into out, which holds size bytes, and
// terminates it. True when the whole text fitted; a longer one is cut.
// Nothing is written when out is null or size is not positive.
inline bool sdk_copy_text(char* out, int32_t size, const char* text) {
    if (!out || size <= 0) return false;
    const size_t n = text ? std::strlen(text) : 0;
    const size_t kept = n < size_t(size) ? n : size_t(size) - 1;
    if (kept) std::memcpy(out, text, kept);
    out[kept] = '\0';
    return kept == n;
}
