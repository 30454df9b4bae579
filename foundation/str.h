#pragma once
// Owned heap text: one pointer to an exactly sized, NUL-terminated copy
// (null when empty). Built printf-style into a fresh allocation; when the
// heap is exhausted std::bad_alloc is thrown and the old text stays.

#include <cstdarg>
#include <cstddef>

#if defined(__GNUC__)
#define LVX_PRINTF_FORMAT(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#else
#define LVX_PRINTF_FORMAT(fmt_index, first_arg)
#endif

class str_c {
public:
    str_c() = default;
    // Formats like printf: pass "%s" to copy a text that may hold '%'.
    explicit str_c(const char* format, ...) LVX_PRINTF_FORMAT(2, 3);
    str_c(const str_c& other);
    str_c(str_c&& other) noexcept;
    str_c& operator=(const str_c& other);
    str_c& operator=(str_c&& other) noexcept;
    ~str_c();

    // Replaces the text; an empty result is a one-byte text, not null.
    void printf(const char* format, ...) LVX_PRINTF_FORMAT(2, 3);
    void vprintf(const char* format, va_list args);
    void set(const char* text);  // copies text as it stands; null empties
    void clear();

    const char* c_str() const { return text ? text : ""; }
    char* data() { return text; }
    bool empty() const { return !text || !*text; }
    size_t length() const;

    char* text = nullptr;
};
