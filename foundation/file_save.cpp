#include "foundation/file_save.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/os.h"

namespace {

std::atomic<int64_t> fault_bytes{-1};
std::atomic<uint32_t> temporary_number{0};

// The temporary's name: the target's with a number no other file beside it
// has, claimed by creating it, so that saves in parallel (of one target, or
// by other processes) never share one.
bool claim_temporary(const char* target, str_c& temporary) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        temporary.printf("%s.~%u.tmp", target, unsigned(temporary_number.fetch_add(1) + 1));
        if (os_create_new_file(temporary.c_str())) return true;
        // Anything but a name taken (a missing folder, no right to write
        // there) fails again at the next name.
        os_file_stamp_t stamp;
        if (!os_file_stamp(temporary.c_str(), stamp)) return false;
    }
    return false;
}

}  // namespace

void file_save_fail_writes_after(int64_t good_bytes) { fault_bytes = good_bytes; }

file_save_c::file_save_c(const char* path, bool text) : target("%s", path ? path : "") {
    if (target.empty()) {
        why.set("no file name");
        return;
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) {
        why.set("it is a folder");
        return;
    }
    // A device or a pipe is written as it is: nothing beside it may take
    // its name.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        errno = 0;
        stream = std::fopen(path, text ? "wt" : "wb");
        if (!stream) fail("the file could not be opened");
        return;
    }
    if (os_file_read_only(path)) {
        why.set("the file is read-only");
        return;
    }
    errno = 0;
    if (!claim_temporary(path, temporary)) {
        fail("the file could not be created");
        temporary.clear();
        return;
    }
    const int64_t fault = fault_bytes.exchange(-1);
    errno = 0;
    stream = fault >= 0 ? os_open_failing_file(temporary.c_str(), text, fault)
                        : std::fopen(temporary.c_str(), text ? "w+t" : "w+b");
    if (!stream) {
        fail("the file could not be created");
        abandon();
    }
}

file_save_c::~file_save_c() { abandon(); }

bool file_save_c::fail(const char* what) {
    if (errno != 0) why.printf("%s (%s)", what, std::strerror(errno));
    else why.set(what);
    return false;
}

void file_save_c::abandon() {
    if (stream) std::fclose(stream);
    stream = nullptr;
    if (!temporary.empty()) os_remove_file(temporary.c_str());
    temporary.clear();
}

bool file_save_c::commit() {
    if (!stream) return false;
    // The error flag stays set from the first failed write, whatever the
    // writer did after it. The flush and the sync write what is buffered,
    // and after a failed write fail again, saying why.
    const bool failed_before = std::ferror(stream) != 0;
    const bool synced = os_sync_file(stream);
    const std::string reason = synced ? std::string() : os_error_text();
    errno = 0;
    const bool closed = std::fclose(stream) == 0;
    if (!closed && reason.empty() && errno != 0) why.printf("the file could not be written (%s)", std::strerror(errno));
    else if (!reason.empty()) why.printf("the file could not be written (%s)", reason.c_str());
    else why.set("the file could not be written");
    stream = nullptr;
    bool written = !failed_before && synced && closed;
    if (written && !temporary.empty() && !os_replace_file(temporary.c_str(), target.c_str())) {
        why.printf("the file could not be replaced (%s)", os_error_text().c_str());
        written = false;
    }
    if (written) {
        why.clear();
        temporary.clear();
    } else {
        abandon();
    }
    return written;
}
