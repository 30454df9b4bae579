/*
 * Reads the stamp a scene text names in its head, and checks that each companion file a reader of
 * that text would open ends with the same stamp. For each frame holding objects, files are opened
 * by number the way a reader opens them, staged name first when there is a stamp, and each trailer
 * is read and compared. A limit from the save that wrote them stops the check at the files it
 * began; without one, a frame's series ends at its first missing file.
 */
#include "render/scene/companions_on_disk.h"

#include <cstdio>
#include <cstring>

#include "render/scene/companion_files.h"
#include "render/scene/companion_writes.h"
#include "render/scene/frame.h"
#include "render/scene/scene.h"

namespace {

// Saves write the stamp's line after the banner and the version.
constexpr size_t text_head_bytes = 4096;

// The file a reader of a text naming stamp opens for path.
std::FILE* open_as_read(const str_c& path, const char* stamp, str_c& opened) {
    // Only a stamped text looks for staged files; an unstamped one reads the plain names.
    if (*stamp) {
        opened = staged_companion_path(path.c_str(), stamp);
        if (std::FILE* file = std::fopen(opened.c_str(), "rb")) return file;
    }
    // opened names the file last tried, so the missing-file message shows the plain name.
    opened = path;
    return std::fopen(path.c_str(), "rb");
}

}  // namespace

bool read_text_stamp(const char* path, str_c& stamp) {
    stamp.clear();
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    // One byte more than is read, for the terminator; only the first 4096 bytes are searched.
    char head[text_head_bytes + 1];
    const size_t n = std::fread(head, 1, text_head_bytes, file);
    // A short read at the file's end is not a failure; only a read error is.
    const bool read = !std::ferror(file);
    std::fclose(file);
    if (!read) return false;
    head[n] = '\0';
    constexpr char key[] = "companions \"";
    for (char* line = head; *line;) {
        // Splitting on either '\r' or '\n' leaves an empty line between them for "\r\n", which is
        // skipped below.
        char* end = line + std::strcspn(line, "\r\n");
        const bool last = *end == '\0';
        *end = '\0';
        // The banner, the version and the empty lines come first; anything
        // else ends the head.
        const bool skipped = !*line || std::strncmp(line, "//", 2) == 0 || std::strncmp(line, "LVXVersion", 10) == 0;
        // The first line that is not banner, version or empty decides: the stamp's line if it is
        // one, otherwise the text has no stamp; either way the read succeeded.
        if (!skipped) {
            const size_t length = std::strlen(line);
            // length > sizeof key asks for at least one character between the quotes: `companions
            // "ab"` is 15 long, sizeof key is 13, so 2 characters are copied from offset 12.
            if (std::strncmp(line, key, sizeof key - 1) == 0 && length > sizeof key && line[length - 1] == '"')
                stamp.printf("%.*s", int(length - sizeof key), line + sizeof key - 1);
            return true;
        }
        if (last) break;
        line = end + 1;
    }
    // A head of only skipped lines names no stamp.
    return true;
}

bool companions_end_with(const lvx_scene_c& scene, const char* folder, const char* stamp, str_c& why,
                         const companion_writes_c* written) {
    for (int32_t i = 0; i < scene.frames.cnt(); ++i) {
        if (scene.frames[i]->objects.cnt() == 0) continue;
        const str_c prefix = lvx_frame_c::companion_prefix_of(folder, i);
        // -1 means no limit from a save: read until the first gap.
        const int32_t files = written ? written->files_of(prefix.c_str()) : -1;
        // File 0 is always checked; with files at 3 the loop reads 0, 1 and 2.
        for (int32_t n = 0; n == 0 || files < 0 || n < files; ++n) {
            str_c opened;
            std::FILE* file = open_as_read(companion_file_path(prefix.c_str(), n), stamp, opened);
            if (!file) {
                // A gap after the first file ends the series; a missing first file is a failure.
                if (n > 0) break;
                why.printf("companion file %s is missing", opened.c_str());
                return false;
            }
            str_c its_stamp;
            int64_t records_end = 0;
            const bool read = read_companion_stamp(file, its_stamp, records_end);
            std::fclose(file);
            // An empty stamp matches files that end without a trailer, so unstamped texts and
            // files still pass together.
            if (!read || std::strcmp(its_stamp.c_str(), stamp) != 0) {
                why.printf("companion file %s holds %s, not %s", opened.c_str(),
                           read ? named_stamp(its_stamp.c_str()).c_str() : "no stamp it could read", named_stamp(stamp).c_str());
                return false;
            }
        }
    }
    return true;
}
