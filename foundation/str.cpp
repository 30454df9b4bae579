/*
 * Implements str_c, which owns one malloc'ed NUL-terminated copy of its text, or null. Each change
 * builds the new text in a fresh allocation and frees the old one only afterwards. A text may
 * therefore be formatted or set from itself, and on std::bad_alloc the old text stays.
 */
#include "foundation/str.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// text starts null from its member initializer, so vprintf's free of the old text does nothing
// here.
str_c::str_c(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}

str_c::str_c(const str_c& other) { set(other.text); }

str_c::str_c(str_c&& other) noexcept : text(std::exchange(other.text, nullptr)) {}

str_c& str_c::operator=(const str_c& other) {
    if (this != &other) set(other.text);
    return *this;
}

str_c& str_c::operator=(str_c&& other) noexcept {
    if (this != &other) {
        std::free(text);
        text = std::exchange(other.text, nullptr);
    }
    return *this;
}

str_c::~str_c() { clear(); }

void str_c::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}

void str_c::vprintf(const char* format, va_list args) {
    // Measure first, then allocate exactly: no scratch buffer to overrun.
    va_list measure;
    // vsnprintf consumes a va_list, so the measuring pass uses a copy and args stays usable for
    // the real write.
    va_copy(measure, args);
    int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A negative result means a formatting error, and the text becomes an empty one-byte string;
    // "%d" with 7 measures 1 and allocates 2 bytes.
    if (n < 0) n = 0;
    char* fresh = static_cast<char*>(std::calloc(size_t(n) + 1, 1));
    if (!fresh) throw std::bad_alloc();
    // calloc has already zeroed the terminator, so an empty result needs no second pass.
    if (n > 0) std::vsnprintf(fresh, size_t(n) + 1, format, args);
    std::free(text);
    text = fresh;
}

void str_c::set(const char* source) {
    char* fresh = nullptr;
    if (source) {
        size_t n = std::strlen(source);
        fresh = static_cast<char*>(std::malloc(n + 1));
        if (!fresh) throw std::bad_alloc();
        std::memcpy(fresh, source, n + 1);
    }
    // Freed only after copying, since source may be this object's own text.
    std::free(text);
    text = fresh;
}

void str_c::clear() {
    std::free(text);
    text = nullptr;
}

size_t str_c::length() const { return text ? std::strlen(text) : 0; }
