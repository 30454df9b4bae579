#pragma once
// What the scene pages write into their lists: a value of a block as text,
// the numbered first column of a row and the lines that describe an object.
// Platform-neutral.

#include <cstdint>
#include <string>
#include <vector>

class lvx_object_c;
class pblock_c;

// An integer with "%d", a float with "%.5f" cut to its last non-zero digit
// but one digit after the point ("3.0", "0.125"), a text as it is; the
// empty text for any other kind and for a value the block lacks.
std::string lx_value_text(const pblock_c& block, int32_t id);

// " [%04d]" (objects, materials) or " [%03d]" (cameras) with the index.
std::string lx_row_label(int32_t index, int32_t digits);

// The info lines of a selected object: "nm: %d  nt: %d  nv: %d" (meshes,
// their triangles and vertices, those of a displaced copy where a mesh
// carries one), "OBJ: %s" with its alias, then for each mesh "MAT: %s"
// with its material's alias and "     %s" with its material's name.
std::vector<std::string> lx_object_info(const lvx_object_c& object);
