#pragma once
// The names the program gives what it makes for itself beside the user's
// files (a save's new file, a lock, a staging folder), and the clean-up of
// what processes killed in the middle left of them. Each kind of name is a
// head, a number of a fixed count of lower-case hexadecimal digits and a
// tail: "~<mark>-<8 digits>.tmp", ".~<16 digits>.lock". Only a name of
// exactly that shape is ours: other digits, another count or case, another
// tail are the user's. Only a file nobody holds (os_create_held_file) is
// removed, never a folder, a pipe, a device or a link of such a name; where
// the file system keeps no locks, none is, as a killed one's file cannot be
// told from a running one's there. Locks of such names are process_lock_c's.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class own_name_c {
public:
    // digits: 1 to 16.
    own_name_c(std::string head, int32_t digits, std::string tail);

    // A name of this kind that no other process, thread or moment draws but
    // by chance (a taken one is passed over by its maker).
    std::string fresh() const;
    // The name with these digits (from fresh or is).
    std::string with(std::string_view digits) const;
    // Whether name (without a folder) is exactly of this kind; its digits
    // then go into digits, when given.
    bool is(std::string_view name, std::string* digits = nullptr) const;

    // Removes every file of this kind in folder (with its separator at the
    // end) that nobody holds: what killed ones left. guarded, when given, is
    // called with the file's digits while this holds it, before it goes:
    // what the file stood guard over goes then, unseen by other removers.
    void remove_left(const char* folder, const std::function<void(const std::string& digits)>& guarded = {}) const;

private:
    std::string head;
    int32_t digits;
    std::string tail;
};
