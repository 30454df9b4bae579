#pragma once
// Names that the library's objects keep (sections, entities, shaders) are
// cut to this many characters.

#include <cstddef>

constexpr size_t sdk_name_max = 255;
