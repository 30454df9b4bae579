#pragma once
// Values the GUI thread takes from what it owns (materials, object rows)
// and hands over to the engine thread, which looks them up by the owner's
// address: the address is compared, never followed. Platform-neutral.

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

template <typename Owner, typename Value>
class viewport_handover_c {
public:
    using entry_t = std::pair<const Owner*, Value>;

    // The owning thread: hands the entries over when they differ from the
    // ones held; true when it did. Leaves taken with the entries replaced.
    bool hand_over(std::vector<entry_t>& taken) {
        std::sort(taken.begin(), taken.end(),
                  [](const entry_t& a, const entry_t& b) { return std::less<const Owner*>()(a.first, b.first); });
        std::lock_guard<std::mutex> hold(lock);
        if (taken == held) return false;
        held.swap(taken);
        return true;
    }

    // Any thread: the owner's value at the last hand-over; false for an
    // owner that was not among them.
    bool find(const Owner* owner, Value& out) const {
        std::lock_guard<std::mutex> hold(lock);
        const auto found =
            std::lower_bound(held.begin(), held.end(), owner, [](const entry_t& entry, const Owner* key) {
                return std::less<const Owner*>()(entry.first, key);
            });
        if (found == held.end() || found->first != owner) return false;
        out = found->second;
        return true;
    }

private:
    mutable std::mutex lock;
    std::vector<entry_t> held;  // sorted by owner, under lock
};
