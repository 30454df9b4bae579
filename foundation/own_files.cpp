#include "foundation/own_files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <utility>

#include "foundation/os.h"

namespace {

// splitmix64's finaliser: every bit of the input moves every bit of the
// output.
uint64_t mixed(uint64_t x) {
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

own_name_c::own_name_c(std::string head, int32_t digits, std::string tail)
    : head(std::move(head)), digits(digits), tail(std::move(tail)) {}

std::string own_name_c::fresh() const {
    // The system's randomness, the time and a count of this process's
    // names: other processes and other times draw others, and so do two
    // threads of one process at one moment.
    static std::atomic<uint64_t> drawn{0};
    std::random_device device;
    const uint64_t randomness = (uint64_t(device()) << 32) ^ device();
    const auto now = uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    char text[17];
    std::snprintf(text, sizeof text, "%016llx",
                  static_cast<unsigned long long>(mixed(randomness ^ mixed(now + mixed(drawn.fetch_add(1) + 1)))));
    return with(std::string_view(text + 16 - digits, size_t(digits)));
}

std::string own_name_c::with(std::string_view number) const {
    std::string name = head;
    name += number;
    return name + tail;
}

bool own_name_c::is(std::string_view name, std::string* number) const {
    if (name.size() != head.size() + size_t(digits) + tail.size() || !name.starts_with(head) || !name.ends_with(tail))
        return false;
    const std::string_view hex = name.substr(head.size(), size_t(digits));
    if (!std::all_of(hex.begin(), hex.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return false;
    if (number) number->assign(hex);
    return true;
}

void own_name_c::remove_left(const char* folder, const std::function<void(const std::string&)>& guarded) const {
    for (const os_dir_entry_t& entry : os_find_files((folder + head + "*" + tail).c_str())) {
        std::string number;
        if (entry.directory || !is(entry.name, &number)) continue;
        os_remove_unheld_file((folder + entry.name).c_str(), [&] {
            if (guarded) guarded(number);
        });
    }
}
