#include "render/material/archive_bitmaps.h"

#include <cctype>

#include "foundation/path.h"

bool same_text_any_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

size_t archive_bitmaps_c::add(const char* path) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (same_text_any_case(entries[i].path.c_str(), path)) return i;
    str_c clean = path_get_filename(path);
    if (!clean.empty()) path_to_clean_name(clean.data());
    const auto used = [&](const str_c& name) {
        for (const entry_t& entry : entries)
            if (same_text_any_case(entry.name.c_str(), name.c_str())) return true;
        return false;
    };
    str_c name = clean;
    const str_c title = path_get_title(clean.c_str()), extension = path_get_extension(clean.c_str());
    for (int32_t n = 2; used(name); ++n) name.printf("%s_%d%s", title.c_str(), int(n), extension.c_str());
    entries.push_back({str_c("%s", path), name});
    return entries.size() - 1;
}
