#pragma once
// The File Pack: a 23-byte magic text, then named members one after the
// other, each as name length, name, data length and data (lengths 32-bit
// little-endian). No directory: a pack opened for reading is walked once
// and its member names indexed.

#include <cstdint>
#include <cstdio>

#include "foundation/unique_str.h"
#include "foundation/vfile.h"

enum FILE_PACK_MODE : int32_t {
    FILE_PACK_CREATE = 0,
    FILE_PACK_APPEND = 1,
    FILE_PACK_READ = 2,  // any mode other than the two above
};

// Longest member name a pack may hold, in bytes.
constexpr int32_t file_pack_max_name_length = 1023;

class file_pack_c {
public:
    file_pack_c() = default;
    file_pack_c(const file_pack_c&) = delete;
    file_pack_c& operator=(const file_pack_c&) = delete;
    ~file_pack_c() { close(); }

    // Closes whatever was open first. Create writes the magic; append checks
    // nothing. Read indexes the members and refuses (false, nothing open) a
    // pack whose lengths run past its end, whose names are longer than
    // file_pack_max_name_length or which holds 2 GiB or more; the magic
    // itself is not checked.
    bool open(const char* path, int32_t open_mode);
    // Appends the whole source file as a member named name, its separators
    // stored as single backslashes. False when the source cannot be read,
    // the name is too long, the pack is not open for writing or the write
    // fails.
    bool add(const char* name, const char* source_path);
    // Reads a member into out, named by the normalised name; the first
    // member of that name (any case) wins. A failed extract leaves out as it
    // was; a successful one releases out's earlier contents first.
    bool extract(const char* name, vfile_c* out);
    void close();

    std::FILE* file = nullptr;
    int32_t mode = FILE_PACK_CREATE;
    // Read mode only: member name -> file offset of its data length.
    unique_str_c* index = nullptr;
    int64_t file_size = 0;  // read mode only
};
