// Splits arbitrary bytes as a shader file: every part must lie inside the
// text and end at its terminating NUL, however short or strange the file.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rt/hal/shader_file.h"

namespace {

void check_inside(const std::vector<char>& text, const char* part) {
    if (!part) return;
    if (part < text.data() || part > text.data() + text.size() - 1) abort();
    if (part + std::strlen(part) > text.data() + text.size() - 1) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    hal_shader_texts_t parts = hal_split_shader_text(text.data(), size);
    check_inside(text, parts.header);
    check_inside(text, parts.vertex);
    check_inside(text, parts.geometry);
    check_inside(text, parts.fragment);
    return 0;
}
