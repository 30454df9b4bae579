#include "foundation/zip.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/file_save.h"
#include "foundation/os.h"
#include "foundation/path.h"
#include "foundation/str.h"

namespace {

constexpr size_t max_entry_name = 255;
// General purpose bit 11: the entry's name is UTF-8. Readers take a name
// without it in an old DOS code page, and Info-ZIP's unzip does so for an
// entry made on MS-DOS even with it: such an entry is said to be made on
// Windows NTFS (host 10), by zip 2.0.
constexpr uLong utf8_name_flag = 1u << 11;
constexpr uLong made_on_ntfs = 10u << 8 | 20u;

bool beyond_ascii(const char* text) {
    for (; *text; ++text)
        if (static_cast<unsigned char>(*text) >= 0x80) return true;
    return false;
}

struct source_closer_t {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The file's modification time as local time, which is what zip dates hold,
// kept inside the years they can hold (1980 to 2107); 1 January 1980 when
// the time cannot be read.
tm_zip file_date(const char* path) {
    tm_zip date{};
    date.tm_mday = 1;
    date.tm_year = 1980;
    std::tm local{};
    if (!os_file_local_time(path, local)) return date;
    const int year = local.tm_year + 1900;
    if (year < 1980) return date;
    if (year > 2107) {
        date = {58, 59, 23, 31, 11, 2107};
        return date;
    }
    date.tm_sec = uInt(std::min(local.tm_sec, 59));  // a leap second would carry into the minute
    date.tm_min = uInt(local.tm_min);
    date.tm_hour = uInt(local.tm_hour);
    date.tm_mday = uInt(local.tm_mday);
    date.tm_mon = uInt(local.tm_mon);
    date.tm_year = uInt(year);
    return date;
}

// A created archive goes through the save's stream, which the save closes;
// its writes and seeks through the save, which keeps why one failed.
voidpf open_save(voidpf save, const char*, int) { return static_cast<file_save_c*>(save)->file(); }

int close_save(voidpf, voidpf) { return 0; }

uLong write_save(voidpf save, voidpf, const void* bytes, uLong size) {
    return static_cast<file_save_c*>(save)->write(bytes, size) ? size : 0;
}

long seek_save(voidpf save, voidpf, uLong offset, int origin) {
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END : SEEK_SET;
    return static_cast<file_save_c*>(save)->seek(int64_t(offset), whence) ? 0 : -1;
}

}  // namespace

zip_c::zip_c() = default;

zip_c::~zip_c() { abandon(); }

bool zip_c::open(const char* path, int32_t open_mode) {
    close();
    mode = open_mode;
    // The stdio callbacks: the same on every system, and no windows.h here.
    zlib_filefunc_def callbacks;
    fill_fopen_filefunc(&callbacks);
    why.clear();
    if (mode == ZIP_CREATE) {
        save = std::make_unique<file_save_c>(path);
        if (!save->file()) {
            why.set(save->reason());
            save.reset();
            return false;
        }
        callbacks.zopen_file = open_save;
        callbacks.zclose_file = close_save;
        callbacks.zwrite_file = write_save;
        callbacks.zseek_file = seek_save;
        callbacks.opaque = save.get();
        handle = zipOpen2(path, APPEND_STATUS_CREATE, nullptr, &callbacks);
        if (!handle) {
            why.set("minizip could not start it");
            save.reset();
        }
    } else if (mode == ZIP_ADD) {
        handle = zipOpen2(path, APPEND_STATUS_ADDINZIP, nullptr, &callbacks);
    } else {
        handle = unzOpen2(path, &callbacks);
    }
    return handle != nullptr;
}

bool zip_c::add(const char* source_path, const char* name, int32_t level, const char* password,
                const std::function<void(uint64_t bytes)>& progress) {
    // minizip would leak its entry header on a level zlib refuses.
    if (!handle || (mode != ZIP_CREATE && mode != ZIP_ADD) || level > Z_BEST_COMPRESSION) return false;
    why.clear();
    const auto unreadable = [this] {
        why.set("a file to add could not be read");
        return false;
    };
    const std::unique_ptr<std::FILE, source_closer_t> file(source_path ? std::fopen(source_path, "rb") : nullptr);
    if (!file) return unreadable();
    // Entries and the archive's offsets are 32-bit here (no zip64).
    int64_t size = -1;
    if (fseeko64(file.get(), 0, SEEK_END) == 0) size = ftello64(file.get());
    if (size < 0 || fseeko64(file.get(), 0, SEEK_SET) != 0) return unreadable();
    if (size > INT32_MAX) {
        why.set("a file to add is larger than 2 GiB");
        return false;
    }
    std::vector<unsigned char> piece(size_t(std::min(size, zip_piece_bytes)));
    // One piece of the file from where it stands; false when the file ends early.
    const auto read_piece = [&](int64_t left, size_t& count) {
        count = size_t(std::min(left, zip_piece_bytes));
        return std::fread(piece.data(), 1, count, file.get()) == count;
    };

    // Traditional encryption needs the CRC before the data is written.
    uLong crc = 0;
    if (password) {
        for (int64_t done = 0; done < size;) {
            size_t count = 0;
            if (!read_piece(size - done, count)) return unreadable();
            crc = crc32(crc, piece.data(), uInt(count));
            done += int64_t(count);
        }
        if (fseeko64(file.get(), 0, SEEK_SET) != 0) return unreadable();
    }

    str_c entry_name;
    entry_name.printf("%.*s", int(max_entry_name), name ? name : "");
    path_to_unix(entry_name.text);
    // A name beyond ASCII goes as UTF-8, marked so; one that is no text in
    // the system's code page goes as it is.
    std::string stored = entry_name.c_str();
    const bool utf8 = beyond_ascii(entry_name.c_str()) && os_ansi_to_utf8(entry_name.c_str(), stored);

    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    info.tmz_date = file_date(source_path);
    int method = level > 0 ? Z_DEFLATED : 0;
    if (zipOpenNewFileInZip4(handle, stored.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0,
                             -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, password, crc, utf8 ? made_on_ntfs : 0,
                             utf8 ? utf8_name_flag : 0) != ZIP_OK)
        return false;
    bool written = true;
    for (int64_t done = 0; written && done < size;) {
        size_t count = 0;
        written = (read_piece(size - done, count) || unreadable()) &&
                  zipWriteInFileInZip(handle, piece.data(), uInt(count)) == ZIP_OK;
        done += int64_t(count);
        if (written && progress) progress(count);
    }
    // Closed even after a failed write, so the archive's directory stays whole.
    bool closed = zipCloseFileInZip(handle) == ZIP_OK;
    return written && closed;
}

std::vector<std::string> zip_c::entry_names() const {
    std::vector<std::string> names;
    if (!handle || mode == ZIP_CREATE || mode == ZIP_ADD) return names;
    for (int more = unzGoToFirstFile(handle); more == UNZ_OK; more = unzGoToNextFile(handle)) {
        unz_file_info info;
        if (unzGetCurrentFileInfo(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        std::string name(info.size_filename + 1, '\0');
        if (unzGetCurrentFileInfo(handle, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        name.resize(info.size_filename);
        std::string local;
        if ((info.flag & utf8_name_flag) && os_utf8_to_ansi(name.c_str(), local)) name = std::move(local);
        names.push_back(std::move(name));
    }
    return names;
}

bool zip_c::close() {
    if (!handle) return false;
    int result = mode == ZIP_CREATE || mode == ZIP_ADD ? zipClose(handle, nullptr) : unzClose(handle);
    handle = nullptr;
    bool closed = result == ZIP_OK;
    if (save) {
        if (closed && !save->commit()) closed = false;
        if (!closed) {
            save->abandon();
            why.set(*save->reason() ? save->reason() : "its directory could not be written");
        }
        save.reset();
    }
    return closed;
}

const char* zip_c::reason() const { return save && *save->reason() ? save->reason() : why.c_str(); }

void zip_c::abandon() {
    if (handle) {
        if (mode == ZIP_CREATE || mode == ZIP_ADD) zipClose(handle, nullptr);
        else unzClose(handle);
    }
    handle = nullptr;
    save.reset();
}
