#include <algorithm>
#include <cstdlib>
#include <string>

#include "foundation/vfile.h"
#include "ozmsdk_img.h"
#include "sdk/sdk_guard.h"

namespace {

// The memory file a handle holds. Bytes it reads itself are the memory
// file's own (new[]); a block a client hands over came from the C runtime's
// malloc and goes back through free, without a copy.
struct sdk_vfile_c : vfile_c {
    void* adopted = nullptr;  // the client's block the buffer is, or null

    void release() {
        destroy();
        std::free(adopted);
        adopted = nullptr;
    }
    ~sdk_vfile_c() { release(); }
};

sdk_vfile_c& held_vfile(void* internal) { return static_cast<sdk_vfile_c&>(*static_cast<vfile_c*>(internal)); }

}  // namespace

ozmsdk_vfile_c::ozmsdk_vfile_c() { internal = static_cast<vfile_c*>(new sdk_vfile_c); }

ozmsdk_vfile_c::~ozmsdk_vfile_c() { delete &held_vfile(internal); }

// The block is the file's from the first line on, whatever fails after. It
// may be the file's own buffer handed back (from get_buf): that one stays
// as it is held, at most its size long.
void ozmsdk_vfile_c::create(const char* path, int size, void* data) {
    sdk_vfile_c& file = held_vfile(internal);
    auto* bytes = static_cast<uint8_t*>(data);
    const bool same = bytes && bytes == file.buffer;
    const bool owned = same && file.owns_buffer;
    void* const adopted = same ? file.adopted : data;
    const int32_t n = same ? std::clamp(size, 0, file.size) : std::max(size, 0);
    if (same) {  // detached, so that releasing the old content keeps it
        file.owns_buffer = false;
        file.adopted = nullptr;
    }
    const bool made = sdk_guarded([&] {
        const std::string name = path ? path : "";  // path may be the old name
        file.release();
        if (!bytes) return;
        file.create(name.c_str(), n, bytes, 0644);
        file.owns_buffer = owned;
        file.adopted = adopted;
    });
    if (made) return;
    file.release();  // empty, the block gone with the rest
    if (owned) delete[] bytes;
    std::free(adopted);
}

bool ozmsdk_vfile_c::load(const char* path) {
    sdk_vfile_c& file = held_vfile(internal);
    file.release();
    return path && sdk_guarded(false, [&] { return file.load(path, 0); });
}

bool ozmsdk_vfile_c::save(const char* path) { return path && held_vfile(internal).save(path); }

void ozmsdk_vfile_c::destroy() { held_vfile(internal).release(); }

const char* ozmsdk_vfile_c::get_path() { return held_vfile(internal).get_path(); }

void* ozmsdk_vfile_c::get_buf() { return held_vfile(internal).get_buf(); }

int ozmsdk_vfile_c::get_size() { return held_vfile(internal).get_size(); }
