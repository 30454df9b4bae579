#include "foundation/file_pack.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/file_save.h"
#include "foundation/path.h"

namespace {

constexpr char magic[] = "Velnor Quask File Pack";
constexpr size_t magic_size = sizeof magic;  // the zero byte belongs to it

bool read_int32(std::FILE* file, int32_t* value) {
    uint8_t bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4) return false;
    *value = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                     uint32_t(bytes[3]) << 24);
    return true;
}

std::array<uint8_t, 4> int32_bytes(int32_t value) {
    const uint32_t bits = uint32_t(value);
    return {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
}

bool write_bytes(std::FILE* file, const void* bytes, int32_t n) {
    return n == 0 || std::fwrite(bytes, 1, size_t(n), file) == size_t(n);
}

bool seek(std::FILE* file, int64_t offset) { return fseeko64(file, offset, SEEK_SET) == 0; }

// Members are named alike whichever system wrote the pack: backslashes,
// each run of separators collapsed.
str_c pack_name(const char* name) {
    str_c copy;
    copy.set(name ? name : "");
    path_to_separator(copy.text, '\\');
    return copy;
}

// What comes before a member's data: its name's length, its name as packs
// keep it and the data's length. Empty when readers would refuse the name.
std::string member_head(const char* name, int32_t data_length) {
    const str_c key = pack_name(name);
    const size_t name_length = std::strlen(key.c_str());
    if (name_length > size_t(file_pack_max_name_length)) return {};
    std::string head;
    const auto add_int32 = [&head](int32_t value) {
        const std::array<uint8_t, 4> bytes = int32_bytes(value);
        head.append(bytes.begin(), bytes.end());
    };
    add_int32(int32_t(name_length));
    head.append(key.c_str(), name_length);
    add_int32(data_length);
    return head;
}

// Every length is checked against what is left of the file before it is
// used, so a truncated or hostile pack is refused rather than read past.
bool index_members(std::FILE* file, int64_t size, unique_str_c* index) {
    char name[file_pack_max_name_length + 1];
    for (int64_t offset = int64_t(magic_size); offset < size;) {
        int64_t left = size - offset - 8;  // after both lengths
        int32_t name_length = 0;
        int32_t data_length = 0;
        if (left < 0 || !seek(file, offset) || !read_int32(file, &name_length)) return false;
        if (name_length < 0 || name_length > file_pack_max_name_length || name_length > left) return false;
        if (std::fread(name, 1, size_t(name_length), file) != size_t(name_length)) return false;
        name[name_length] = '\0';
        // Named as extract will ask, even when another writer made the pack.
        path_to_separator(name, '\\');
        if (!read_int32(file, &data_length)) return false;
        if (data_length < 0 || data_length > left - name_length) return false;
        index->add(name, int32_t(offset + 4 + name_length));
        offset += int64_t(name_length) + data_length + 8;
    }
    return true;
}

}  // namespace

bool file_pack_c::open(const char* path, int32_t open_mode) {
    close();
    mode = open_mode;
    if (mode == FILE_PACK_CREATE) {
        file = std::fopen(path, "wb");
        if (!file) return false;
        if (std::fwrite(magic, 1, magic_size, file) == magic_size) return true;
        close();
        return false;
    }
    if (mode == FILE_PACK_APPEND) {
        file = std::fopen(path, "ab");
        return file != nullptr;
    }
    file = std::fopen(path, "rb");
    if (!file) return false;
    // Offsets are kept as int32, so a pack stays below 2 GiB.
    file_size = fseeko64(file, 0, SEEK_END) == 0 ? ftello64(file) : -1;
    index = new unique_str_c(false);
    if (file_size >= 0 && file_size <= INT32_MAX && index_members(file, file_size, index)) return true;
    close();
    return false;
}

bool file_pack_c::add(const char* name, const char* source_path) {
    if (!file || (mode != FILE_PACK_CREATE && mode != FILE_PACK_APPEND)) return false;
    vfile_c data;
    if (!data.load(source_path, 0)) return false;
    const std::string head = member_head(name, data.get_size());
    return !head.empty() && write_bytes(file, head.data(), int32_t(head.size())) &&
           write_bytes(file, data.get_buf(), data.get_size());
}

bool file_pack_c::extract(const char* name, vfile_c* out) {
    if (!file || !index) return false;
    str_c key = pack_name(name);
    const unique_str_t* member = index->find(key.c_str());
    if (!member) return false;
    int32_t length = 0;
    if (!seek(file, member->value) || !read_int32(file, &length)) return false;
    // Checked again: the file may have changed since it was indexed.
    if (length < 0 || length > file_size - member->value - 4) return false;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(length)]);
    if (std::fread(bytes.get(), 1, size_t(length), file) != size_t(length)) return false;
    out->destroy();
    out->create(key.c_str(), length, bytes.release(), 0644);
    return true;
}

void file_pack_c::close() {
    if (file) std::fclose(file);
    file = nullptr;
    delete index;
    index = nullptr;
    file_size = 0;
}

file_pack_writer_c::file_pack_writer_c(file_save_c& save) : save(save) { save.write(magic, magic_size); }

bool file_pack_writer_c::refuse(const char* why) {
    if (!refused) refused = why;
    return false;
}

const char* file_pack_writer_c::reason() const { return refused ? refused : save.reason(); }

bool file_pack_writer_c::begin(const char* name) {
    // Once refused, the pack stays so: nothing more is written into it.
    if (refused) return false;
    if (length_at >= 0) return refuse("a member is still open");
    // The length is put in its place by end().
    const std::string head = member_head(name, 0);
    if (head.empty()) return refuse("a member's name is too long");
    const int64_t at = save.tell();
    if (at < 0 || !save.write(head.data(), head.size())) return false;
    length_at = at + int64_t(head.size()) - 4;
    return true;
}

bool file_pack_writer_c::end() {
    if (refused) return false;
    const int64_t end = save.tell();
    if (end < 0 || length_at < 0) return false;
    // Offsets and lengths are 32-bit: readers refuse a pack past them.
    if (end > INT32_MAX) return refuse("the pack would reach 2 GiB");
    const int32_t length = int32_t(end - length_at - 4);
    const bool written = save.seek(length_at, SEEK_SET) && save.write(int32_bytes(length).data(), 4) &&
                         save.seek(end, SEEK_SET);
    length_at = -1;
    return written;
}
