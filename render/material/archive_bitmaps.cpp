/*
 * Collects the distinct bitmap files an archive packs and writes them into a zip. add looks a path
 * up ignoring case, or appends it under its clean file name made unique with a numbered suffix,
 * and returns its index. deflate sizes every entry first to set one progress total, then adds each
 * under "maps\"; for any add that fails, why_not_added probes the file to give the reason.
 */
#include "render/material/archive_bitmaps.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/byte_progress.h"
#include "foundation/fs_path.h"
#include "foundation/path.h"
#include "foundation/trace.h"
#include "foundation/zip.h"

namespace {

// Why the file at path did not go into the archive.
str_c why_not_added(const char* path) {
    // Causes are tried in order: a missing file, then a file that opens, which leaves the zip as
    // the one that refused it, and last the reason fopen failed.
    std::error_code error;
    if (!std::filesystem::exists(fs_path(path), error)) return str_c("the file does not exist");
    // Cleared so that a value left by an earlier call is not reported when fopen fails without
    // setting errno.
    errno = 0;
    if (std::FILE* file = std::fopen(path, "rb")) {
        std::fclose(file);
        return str_c("the archive could not take it");
    }
    return str_c("the file could not be read (%s)", errno ? std::strerror(errno) : "no reason given");
}

}  // namespace

// The cast to unsigned char keeps tolower defined for bytes above 127. The final test holds only
// when both texts end together, so "wood" and "wood.png" are unequal.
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
    // Suffixes start at 2 and rise until no entry has the name, case ignored. In the test, a
    // second wood.png becomes wood_2.png, and a later Wood.PNG, cleaned to wood.PNG, clashes with
    // both and ends as wood_3.PNG.
    for (int32_t n = 2; used(name); ++n) name.printf("%s_%d%s", title.c_str(), int(n), extension.c_str());
    entries.push_back({str_c("%s", path), name});
    return entries.size() - 1;
}

void archive_bitmaps_c::deflate(zip_c& zip, int32_t level, trace_c& log) const {
    if (entries.empty()) return;
    // A bitmap that cannot be sized counts nothing; its add fails anyway.
    std::vector<uint64_t> sizes;
    uint64_t total = 0;
    for (const entry_t& bitmap : entries) {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(fs_path(bitmap.path.c_str()), error);
        sizes.push_back(error ? 0 : uint64_t(size));
        total += sizes.back();
    }
    byte_progress_c progress(log, total, str_c("Deflating %d unique bitmaps...", int(entries.size())).c_str());
    uint64_t planned = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const entry_t& bitmap = entries[i];
        const auto written = [&progress](uint64_t bytes) { progress.add(bytes); };
        if (zip.add(bitmap.path.c_str(), str_c("maps\\%s", bitmap.name.c_str()).c_str(), level, nullptr, written))
            log.printf(" - %s", bitmap.name.c_str());
        else
            log.warning("Could not add %s (%s) to the .ZIP file: %s", bitmap.name.c_str(), bitmap.path.c_str(),
                        why_not_added(bitmap.path.c_str()).c_str());
        // A file that changed size since, or failed, still ends its share.
        planned += sizes[i];
        // With files of 100 and 50 bytes, the progress is set to 100 after the first and 150 after
        // the second, whatever the callback reported in between.
        progress.reach(planned);
    }
    progress.finish();
}
