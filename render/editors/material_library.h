#pragma once
// Where the material editor saves into the library: the browser's current
// folder and the material's "Alias" made into a file name.

#include <cstdint>

#include "foundation/str.h"

class material_c;
class pblock_c;

// A block value as text: an int as "%d", a float as "%.5f", text as is.
str_c material_value_text(const pblock_c& block, int32_t id);
// "<folder>\<name>.lxm" in the system's form, the name being the Alias
// lower-cased with every blank, dash, dot, slash and backslash made "_";
// name receives it.
str_c material_library_path(const char* folder, const material_c& material, str_c* name = nullptr);
