#include "foundation/file_save.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/fs_path.h"
#include "foundation/own_files.h"
#include "foundation/path.h"
#include "foundation/progress.h"

namespace {

std::atomic<int64_t> fault_bytes{-1};

constexpr const char* not_written = "the file could not be written";

// The target's name hashed (FNV-1a), without case: on Windows one file
// answers to its name in any case.
uint32_t name_mark(const char* name) {
    uint32_t hash = 2166136261u;
    for (; *name; ++name) hash = (hash ^ uint32_t(std::tolower(static_cast<unsigned char>(*name)))) * 16777619u;
    return hash;
}

// The new file's name is short and of one length whatever the target's:
// "~", a mark of the target's name, "-", a number of this save, ".tmp".
own_name_c temporary_name(const char* target) {
    return own_name_c(str_c("~%08x-", unsigned(name_mark(path_get_filename(target).c_str()))).c_str(), 8, ".tmp");
}

// The file a save of path replaces: path followed through the symbolic
// links its last name leads through, to a file that may not be made yet;
// path itself, as it is, when it names no link. Saved into beside the file
// itself, the new file takes its place and the links stay. (The C++
// library of the Windows build sees no links: there a link is replaced.)
str_c followed_through_links(const char* path) {
    std::string at = path;
    std::error_code error;
    // As many as the system follows: links leading round in a circle stop
    // here at a link, which the system refuses to open.
    for (int32_t hop = 0;
         hop < 40 && std::filesystem::is_symlink(std::filesystem::symlink_status(fs_path(at.c_str()), error)); ++hop) {
        const std::filesystem::path to = std::filesystem::read_symlink(fs_path(at.c_str()), error);
        std::string text;
        if (error || !fs_path_text(to, text)) break;
        at = to.is_absolute() ? text : path_get_directory(at.c_str()).c_str() + text;
    }
    return str_c("%s", at.c_str());
}

}  // namespace

void file_save_fail_writes_after(int64_t good_bytes) { fault_bytes = good_bytes; }

file_save_c::file_save_c(const char* path, bool text, place_t place) : target("%s", path ? path : "") {
    if (target.empty()) {
        why.set("no file name");
        return;
    }
    replaced = followed_through_links(path);
    path = replaced.c_str();  // from here on, the file itself
    std::error_code error;
    if (std::filesystem::is_directory(fs_path(path), error)) {
        why.set("it is a folder");
        return;
    }
    if (error == std::errc::too_many_symbolic_link_levels) {
        keep("the file could not be created", {error.value(), error.message()});
        return;
    }
    // A device or a pipe is written as it is: nothing beside it may take
    // its name.
    if (os_is_device(path)) {
        stream = held = std::fopen(path, text ? "wt" : "wb");
        if (!held) keep("the file could not be opened", os_stream_error());
        return;
    }
    if (os_file_read_only(path)) {
        why.set("the file is read-only");
        return;
    }
    in_place = place == at_path;
    if (in_place) {
        bool taken = false;
        if ((held = os_create_held_file(path, text, nullptr, taken))) temporary.set(path);
    }
    const str_c folder = path_get_directory(path);
    const own_name_c name = temporary_name(path);
    // What saves of the target killed before their commit left beside it; a
    // save running in another process holds its file, which stays.
    if (!in_place) name.remove_left(folder.c_str());
    for (int attempt = 0; !held && !in_place && attempt < 100; ++attempt) {
        temporary.printf("%s%s", folder.c_str(), name.fresh().c_str());
        bool taken = false;
        held = os_create_held_file(temporary.c_str(), text, path, taken);
        if (!held && !taken) break;
    }
    if (!held) {
        keep("the file could not be created", os_last_error());
        temporary.clear();
        return;
    }
    stream = held;
    good_bytes = fault_bytes.exchange(-1);
    if (good_bytes >= 0 && !(stream = os_open_failing_stream(held, text, good_bytes))) {
        keep("the file could not be created", os_stream_error());
        abandon();
    }
}

file_save_c::~file_save_c() { abandon(); }

bool file_save_c::keep(const char* what, const os_error_t& error) {
    if (!why.empty()) return false;
    first_error = error;
    if (error.code != 0) why.printf("%s (%s)", what, error.words.c_str());
    else why.set(what);
    return false;
}

bool file_save_c::keep_failed_write() {
    // Asked of the system once: the first failure is the one kept.
    if (!why.empty()) return false;
    return keep(not_written, temporary.empty() ? os_stream_error() : os_stream_write_error(stream));
}

bool file_save_c::close_streams() {
    bool closed = true;
    if (stream && stream != held) closed = std::fclose(stream) == 0;
    if (held) closed = std::fclose(held) == 0 && closed;
    stream = held = nullptr;
    return closed;
}

bool file_save_c::write(const void* bytes, size_t size) {
    if (!stream) return false;
    // In pieces: some C libraries count a write's bytes in 32 bits.
    constexpr size_t piece = size_t{1} << 26;
    for (size_t at = 0; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        if (std::fwrite(static_cast<const char*>(bytes) + at, 1, n, stream) != n)
            return keep_failed_write();
    }
    return true;
}

bool file_save_c::read(void* bytes, size_t size) {
    if (!stream) return false;
    if (std::fread(bytes, 1, size, stream) != size)
        return keep(not_written, std::ferror(stream) ? os_stream_error() : os_error_t{});
    return true;
}

bool file_save_c::seek(int64_t offset, int whence) {
    if (!stream) return false;
    if (fseeko64(stream, offset, whence) == 0 && !std::ferror(stream)) return true;
    // Only a seek handing the system what was buffered fails as a write; one
    // refused itself (a position before the file's start) is told as the C
    // library tells it: the disk, even a full one, has no part in it.
    return std::ferror(stream) ? keep_failed_write() : keep(not_written, os_stream_error());
}

int64_t file_save_c::tell() {
    const int64_t at = stream ? ftello64(stream) : -1;
    if (at >= 0) return at;
    if (stream) keep_failed_write();
    else keep(not_written, os_error_t{});
    return at;
}

void file_save_c::abandon() {
    if (stream && std::ferror(stream)) keep_failed_write();
    // Removed while still held, so no other save's clean-up meets it.
    if (!temporary.empty()) os_remove_file(temporary.c_str());
    temporary.clear();
    close_streams();
}

bool file_save_c::commit(const progress_c* cancel) {
    if (!stream) return false;
    // A failure kept before (a seek or a position refused) leaves no mark
    // on the stream, and what was written is not whole all the same.
    if (!why.empty()) {
        abandon();
        return false;
    }
    // The error flag stays set from the first failed write, whatever the
    // writer did after it. The flush and the sync hand over what is still
    // buffered and wait for the disk, and fail saying why.
    if (std::ferror(stream)) {
        keep_failed_write();
    } else {
        if (stream != held) os_settle_failing_stream(stream, held, good_bytes);
        if (std::fflush(stream) != 0)
            keep_failed_write();
        else if (!os_sync_file(held))
            keep(not_written, os_last_error());
        else if (!temporary.empty() && progress_cancelled(cancel))
            keep(progress_cancelled_why, os_error_t{});
        else if (!temporary.empty() && !in_place && !os_replace_file(temporary.c_str(), replaced.c_str()))
            keep("the file could not be replaced", os_last_error());
    }
    if (!why.empty()) {
        abandon();
        return false;
    }
    // Moved while held: no clean-up meets it on the way. Its bytes are on
    // the disk, and its close can lose none; a device's are out only once
    // it closes.
    const bool device = temporary.empty();
    temporary.clear();
    if (!close_streams() && device) return keep(not_written, os_stream_error());
    return true;
}
