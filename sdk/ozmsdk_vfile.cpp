#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/vfile.h"
#include "ozmsdk_img.h"
#include "sdk/sdk_guard.h"

namespace {

vfile_c& held(void* internal) { return *static_cast<vfile_c*>(internal); }

}  // namespace

ozmsdk_vfile_c::ozmsdk_vfile_c() { internal = new vfile_c; }

ozmsdk_vfile_c::~ozmsdk_vfile_c() { delete &held(internal); }

// The memory file keeps its bytes in the library's own allocation, so the
// caller's malloc block is copied once and freed at once.
void ozmsdk_vfile_c::create(const char* path, int size, void* data) {
    vfile_c& file = held(internal);
    file.destroy();
    if (!data) return;
    const bool ok = sdk_guarded([&] {
        const int32_t n = size > 0 ? size : 0;
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(n) + 1]);
        if (n) std::memcpy(bytes.get(), data, size_t(n));
        file.create(path ? path : "", n, bytes.release(), 0644);
    });
    if (ok) std::free(data);
}

bool ozmsdk_vfile_c::load(const char* path) {
    vfile_c& file = held(internal);
    file.destroy();
    return path && sdk_guarded(false, [&] { return file.load(path, 0); });
}

bool ozmsdk_vfile_c::save(const char* path) { return path && held(internal).save(path); }

void ozmsdk_vfile_c::destroy() { held(internal).destroy(); }

const char* ozmsdk_vfile_c::get_path() { return held(internal).get_path(); }

void* ozmsdk_vfile_c::get_buf() { return held(internal).get_buf(); }

int ozmsdk_vfile_c::get_size() { return held(internal).get_size(); }
