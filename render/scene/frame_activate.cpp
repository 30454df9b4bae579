// Reading a frame's geometry. Objects are stored back to back in their
// frame order; the writer starts the next numbered file before an object
// once the current file holds more than companion_file_faces faces, and the
// reader follows the same count.

#include <algorithm>
#include <cstdio>

#include "foundation/os.h"
#include "foundation/progress.h"
#include "render/scene/frame.h"
#include "render/scene/object.h"

namespace {

// One numbered series of companion files.
class companion_reader_c {
public:
    explicit companion_reader_c(const char* prefix) : prefix(prefix) {}
    companion_reader_c(const companion_reader_c&) = delete;
    companion_reader_c& operator=(const companion_reader_c&) = delete;
    ~companion_reader_c() { close(); }

    // The bytes of the series' files, as far as they are numbered without
    // a gap.
    int64_t bytes() const {
        int64_t sum = 0;
        os_file_stamp_t stamp;
        for (int32_t n = 0; n < 100 && os_file_stamp(str_c("%s%02d.bin", prefix, n).c_str(), stamp); ++n)
            sum += std::max<int64_t>(stamp.size, 0);
        return sum;
    }

    // Reads the record of the frame's object at position, moving to the
    // next file first when the current one is used up. False with error set
    // on failure.
    bool read(lvx_object_c& object, int32_t position, str_c& error, progress_c* progress) {
        if (faces > companion_file_faces) {
            close();
            path.printf("%s%02d.bin", prefix, number++);
            file = std::fopen(path.c_str(), "rb");
            faces = 0;
            if (!file) {
                error.printf("Could not open companion file %s", path.c_str());
                return false;
            }
        }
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

private:
    void close() {
        if (file) std::fclose(file);
        file = nullptr;
    }

    const char* prefix;
    str_c path;
    std::FILE* file = nullptr;
    int32_t number = 0;
    int64_t faces = int64_t(companion_file_faces) + 1;  // the first read opens file 00
};

}  // namespace

bool lvx_frame_c::activate(progress_c* progress) {
    error.clear();
    if (companion_prefix.empty()) return true;  // built in memory: holds its arrays
    const bool incremental = !base_prefix.empty();
    companion_reader_c own(companion_prefix.c_str());
    companion_reader_c base(base_prefix.c_str());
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
        if (object.blocks[OBJECT_BLOCK_FLAGS].get_int(OBJECT_MOVING)) {
            object.release_meshes();
            if (!own.read(object, i, error, progress)) return false;
        }
    }
    return true;
}
