#include "rt/hal/shader_file.h"

#include <cstring>

namespace {

// The stage after the marker, or null without one; the marker is cut off
// the text in front of it.
const char* split_at(char* text, size_t length, const char* marker) {
    char* found = std::strstr(text, marker);
    if (!found) return nullptr;
    size_t skip = 2 * std::strlen(marker);
    size_t at = size_t(found - text);
    *found = '\0';
    return text + (length - at > skip ? at + skip : length);
}

}  // namespace

hal_shader_texts_t hal_split_shader_text(char* text, size_t length) {
    hal_shader_texts_t parts;
    bool comment_first = text[0] == '/';
    parts.fragment = split_at(text, length, "// Fragment Shader //");
    parts.geometry = split_at(text, length, "// Geometry Shader //");
    parts.vertex = split_at(text, length, "// Vertex Shader //");
    if (!comment_first) parts.header = text;
    return parts;
}
