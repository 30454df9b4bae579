// Reading a frame's geometry. Objects are stored back to back in their
// frame order; the writer starts the next numbered file before an object
// once the current file holds more than companion_file_faces faces, and the
// reader follows the same count. Files are taken only with the stamp of
// their scene's text (companion_files.h).

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/os.h"
#include "foundation/progress.h"
#include "render/scene/companion_files.h"
#include "render/scene/frame.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"

namespace {

// One numbered series of companion files, as the scene's text with stamp
// (empty for none) names it.
class companion_reader_c {
public:
    companion_reader_c(const char* prefix, const char* stamp) : prefix(prefix), stamp(stamp) {}
    companion_reader_c(const companion_reader_c&) = delete;
    companion_reader_c& operator=(const companion_reader_c&) = delete;
    ~companion_reader_c() { close(); }

    // The bytes of the series' files, as far as they are numbered without
    // a gap, each under the name open_next takes.
    int64_t bytes() const {
        int64_t sum = 0;
        for (int32_t n = 0;; ++n) {
            const str_c path = companion_file_path(prefix, n);
            os_file_stamp_t found;
            if (!(*stamp && os_file_stamp(staged_companion_path(path.c_str(), stamp).c_str(), found)) &&
                !os_file_stamp(path.c_str(), found))
                return sum;
            sum += std::max<int64_t>(found.size, 0);
        }
    }

    // Reads the record of the frame's object at position, moving to the
    // next file first when the current one is used up. False with error set
    // on failure.
    bool read(lvx_object_c& object, int32_t position, str_c& error, progress_c* progress) {
        if (faces > companion_file_faces && !(finish(error) && open_next(error, progress))) return false;
        const int64_t at = ftello64(file);
        str_c why;
        if (!object.read_binary(file, &why, progress)) {
            error.printf("Damaged companion file %s: object %d \"%s\", its record at byte %lld: %s", path.c_str(),
                         int(position + 1), object.blocks[OBJECT_BLOCK_OBJECT].text(OBJECT_ALIAS),
                         static_cast<long long>(at), why.c_str());
            return false;
        }
        faces += object.face_count();
        return true;
    }

    // Done with the current file: one of this text's save must hold the
    // records of its objects and nothing more, or, for frame 0's files read
    // by a later frame (whole_file false), at least those records. False
    // with error set when it does not.
    bool finish(str_c& error, bool whole_file = true) {
        const int64_t at = file ? ftello64(file) : 0;
        const bool fits = !file || file_stamp.empty() || (whole_file ? at == records_end : at <= records_end);
        if (!fits)
            error.printf("Companion file %s does not fit the scene text: the text's objects end at byte %lld, its "
                         "records at byte %lld",
                         path.c_str(), static_cast<long long>(at), static_cast<long long>(records_end));
        close();
        return fits;
    }

private:
    bool open_next(str_c& error, progress_c* progress) {
        path = companion_file_path(prefix, number++);
        faces = 0;
        // A save stopped after its text was in place left the file under
        // its staged name.
        if (*stamp) {
            const str_c staged = staged_companion_path(path.c_str(), stamp);
            if ((file = std::fopen(staged.c_str(), "rb"))) path = staged;
        }
        if (!file) file = std::fopen(path.c_str(), "rb");
        if (!file) {
            error.printf("Could not open companion file %s", path.c_str());
            return false;
        }
        if (!read_companion_stamp(file, file_stamp, records_end)) {
            error.printf("Could not read companion file %s", path.c_str());
            return false;
        }
        if (progress && !file_stamp.empty()) progress->add(companion_stamp_bytes);
        if (std::strcmp(file_stamp.c_str(), stamp) != 0) {
            error.printf("Companion file %s belongs to another save than the scene text (the text names %s, the "
                         "file holds %s)",
                         path.c_str(), named_stamp(stamp).c_str(), named_stamp(file_stamp.c_str()).c_str());
            return false;
        }
        return true;
    }
    void close() {
        if (file) std::fclose(file);
        file = nullptr;
    }

    const char* prefix;
    const char* stamp;
    str_c path;
    str_c file_stamp;  // the current file's
    int64_t records_end = 0;  // of the current file
    std::FILE* file = nullptr;
    int32_t number = 0;
    int64_t faces = int64_t(companion_file_faces) + 1;  // the first read opens file 00
};

}  // namespace

bool lvx_frame_c::activate(progress_c* progress) {
    error.clear();
    if (companion_prefix.empty()) return true;  // built in memory: holds its arrays
    const bool incremental = !base_prefix.empty();
    const char* stamp = scene ? scene->companion_stamp.c_str() : "";
    companion_reader_c own(companion_prefix.c_str(), stamp);
    companion_reader_c base(base_prefix.c_str(), stamp);
    // An incremental frame reads only part of frame 0's files: its count
    // may end below the whole.
    if (progress) progress->begin(own.bytes() + (incremental ? base.bytes() : 0));
    for (int32_t i = 0; i < objects.cnt(); ++i) {
        lvx_object_c& object = *objects[i];
        if (!incremental) {
            if (!own.read(object, i, error, progress)) return false;
            continue;
        }
        if (!base.read(object, i, error, progress)) return false;
        // The files hold the objects that moved when they were written,
        // whatever the flag says now.
        if (object.moving_on_disk) {
            object.release_meshes();
            if (!own.read(object, i, error, progress)) return false;
        }
    }
    // A later frame may have fewer objects than frame 0: it then stops part
    // way through frame 0's files.
    return own.finish(error) && base.finish(error, false);
}
