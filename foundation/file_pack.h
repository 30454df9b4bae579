#pragma once
// The File Pack: a 23-byte magic text, then named members one after the
// other, each as name length, name, data length and data (lengths 32-bit
// little-endian). No directory: a pack opened for reading is walked once
// and its member names indexed.

#include <cstdint>
#include <cstdio>

#include "foundation/unique_str.h"
#include "foundation/vfile.h"

class file_save_c;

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

// Writes a pack through a save (foundation/file_save.h) as its members'
// data come, with no copy of them anywhere: the caller writes each member's
// data into the save's file between begin() and end(), and end() puts the
// member's length, known only then, in its place. Each is false once the
// pack failed: a write failed (the save says why), a name is longer than
// file_pack_max_name_length, the pack reached 2 GiB, which readers
// refuse, or a member was begun before the last one ended; reason() says
// which. A pack refused stays so: nothing more is written into it.
class file_pack_writer_c {
public:
    // Writes the magic.
    explicit file_pack_writer_c(file_save_c& save);
    file_pack_writer_c(const file_pack_writer_c&) = delete;
    file_pack_writer_c& operator=(const file_pack_writer_c&) = delete;

    bool begin(const char* name);
    bool end();
    // Where the data of the member begun start in the file.
    int64_t data_start() const { return length_at + 4; }
    const char* reason() const;

private:
    bool refuse(const char* why);

    file_save_c& save;
    int64_t length_at = -1;  // of the member begun
    const char* refused = nullptr;
};
