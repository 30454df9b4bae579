#pragma once
// Shader files hold all stages of one shader in one text: an optional
// common header, then the stages, each after its marker line
// "// Vertex Shader //", "// Geometry Shader //" or "// Fragment Shader //"
// and a decoration line of slashes. A stage's text begins twice its marker's
// length after the marker's start, inside the decoration: a decoration one
// slash longer than its marker leaves an empty comment "//" there.

#include <cstddef>

struct hal_shader_texts_t {
    const char* header = nullptr;  // null when the text begins with '/'
    const char* vertex = nullptr;  // null for a stage without its marker
    const char* geometry = nullptr;
    const char* fragment = nullptr;
};

// Splits text in place: a NUL goes where each marker begins, so every part
// runs to the next marker or the end. A stage whose start would lie past
// the end of a short file begins at the end (an empty text). text holds length bytes and a NUL after them; the markers
// are searched in the text up to its first NUL.
hal_shader_texts_t hal_split_shader_text(char* text, size_t length);
