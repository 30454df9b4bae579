#pragma once
// The bitmaps an archive packs: each distinct path (case ignored) once,
// under its clean file name. Bitmaps from different folders may share a file
// name; each keeps its own image in the archive under a numbered name.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/str.h"

class trace_c;
class zip_c;

class archive_bitmaps_c {
public:
    struct entry_t {
        str_c path;  // as first met
        str_c name;  // the clean file name, unique inside the archive (case ignored)
    };

    // The index of the path's entry, made when no entry has the path.
    size_t add(const char* path);
    // Adds each bitmap to the zip as "maps\<name>" at the level, the
    // progress started with "Deflating %d unique bitmaps..." moving by the
    // bytes written: " - <name>" for a bitmap added; for one that cannot
    // be, a warning naming it, its path and why, and the archive goes on
    // without it.
    void deflate(zip_c& zip, int32_t level, trace_c& log) const;

    std::vector<entry_t> entries;  // in the order first met
};

// Equal texts when case is ignored (ASCII).
bool same_text_any_case(const char* a, const char* b);
