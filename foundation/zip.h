#pragma once
// Writes .zip archives through minizip; an archive can also be opened for
// reading, which only holds it open until close.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/str.h"

class file_save_c;

enum ZIP_MODE : int32_t {
    ZIP_CREATE = 0,
    ZIP_ADD = 1,   // adds entries to an existing archive
    ZIP_READ = 2,  // any mode other than the two above
};

inline constexpr int64_t zip_piece_bytes = 64 * 1024;

class zip_c {
public:
    zip_c();
    zip_c(const zip_c&) = delete;
    zip_c& operator=(const zip_c&) = delete;
    // An archive being created and never closed is dropped.
    ~zip_c();

    // Closes an archive still open first. True when minizip gave a handle.
    // A created archive replaces the file at path only when it closes
    // cleanly; until then, and when it does not, the old file stays.
    bool open(const char* path, int32_t open_mode);
    // Adds the whole source file as one entry named name (cut to 255
    // characters, separators turned into single slashes; a name beyond
    // ASCII written as UTF-8 and marked so, as outside readers expect),
    // deflated at level when level is above 0 and stored otherwise,
    // encrypted with minizip's traditional scheme when a password is given. The entry carries the
    // source's modification date and no attributes. The file is read piece
    // by piece (zip_piece_bytes at most), and progress, when given, hears
    // the bytes of each piece once it is written. False when the source
    // cannot be read or is larger than 2 GiB, the archive is not open for
    // writing, the level is above 9 or minizip refuses.
    bool add(const char* source_path, const char* name, int32_t level, const char* password,
             const std::function<void(uint64_t bytes)>& progress = {});
    // In read mode, every entry's name in stored order, in the code page of
    // the system's paths: a name marked as UTF-8 converted (as stored when
    // the code page cannot hold it), any other as stored, the form this
    // program's earlier archives wrote. Empty in the other modes.
    std::vector<std::string> entry_names() const;
    // True when an open archive closed cleanly; the handle is gone either way.
    bool close();
    // Why the archive being created could not be created, completed, or
    // take the last entry that failed, in words for the user.
    const char* reason() const;
    // Drops an archive being created, leaving the old file as it was;
    // closes any other.
    void abandon();

    void* handle = nullptr;  // minizip's zipFile or unzFile, by mode
    int32_t mode = ZIP_CREATE;

private:
    std::unique_ptr<file_save_c> save;  // while creating
    str_c why;
};
