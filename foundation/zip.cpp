#include "foundation/zip.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstring>

#include "foundation/path.h"
#include "foundation/str.h"
#include "foundation/vfile.h"

namespace {

constexpr size_t max_entry_name = 255;

}  // namespace

bool zip_c::open(const char* path, int32_t open_mode) {
    close();
    mode = open_mode;
    // The stdio callbacks: the same on every system, and no windows.h here.
    zlib_filefunc_def callbacks;
    fill_fopen_filefunc(&callbacks);
    if (mode == ZIP_CREATE)
        handle = zipOpen2(path, APPEND_STATUS_CREATE, nullptr, &callbacks);
    else if (mode == ZIP_ADD)
        handle = zipOpen2(path, APPEND_STATUS_ADDINZIP, nullptr, &callbacks);
    else
        handle = unzOpen2(path, &callbacks);
    return handle != nullptr;
}

bool zip_c::add(const char* source_path, const char* name, int32_t level, const char* password) {
    // minizip would leak its entry header on a level zlib refuses.
    if (!handle || (mode != ZIP_CREATE && mode != ZIP_ADD) || level > Z_BEST_COMPRESSION) return false;
    vfile_c data;
    if (!data.load(source_path, 0)) return false;
    const auto* bytes = reinterpret_cast<const Bytef*>(data.get_buf());
    const auto size = uInt(data.get_size());
    // Traditional encryption needs the CRC before the data is written.
    uLong crc = password ? crc32(0, bytes, size) : 0;

    str_c entry_name;
    entry_name.printf("%.*s", int(max_entry_name), name ? name : "");
    path_to_unix(entry_name.text);

    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    int method = level > 0 ? Z_DEFLATED : 0;
    if (zipOpenNewFileInZip3(handle, entry_name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0,
                             -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, password, crc) != ZIP_OK)
        return false;
    bool written = zipWriteInFileInZip(handle, bytes, size) == ZIP_OK;
    // Closed even after a failed write, so the archive's directory stays whole.
    bool closed = zipCloseFileInZip(handle) == ZIP_OK;
    return written && closed;
}

bool zip_c::close() {
    if (!handle) return false;
    int result = mode == ZIP_CREATE || mode == ZIP_ADD ? zipClose(handle, nullptr) : unzClose(handle);
    handle = nullptr;
    return result == ZIP_OK;
}
