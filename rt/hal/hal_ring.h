#pragma once
// Placement of draws in a ring of dynamic vertex memory: draws are appended
// without overwriting what the device may still read, and the ring starts
// over, discarding its old contents, only when the next draw does not fit.

#include <cstdint>

struct hal_ring_place_t {
    bool fits;     // false: larger than the whole ring, nothing may be written
    bool discard;  // the draw starts a new pass over the ring
    uint32_t start;
};

hal_ring_place_t hal_ring_place(uint32_t position, uint64_t bytes, uint32_t capacity);

// The first and last slot whose pending value differs from the current one,
// so that a whole run of changes reaches the device in one call; false when
// nothing differs.
bool hal_changed_range(const int32_t* current, const int32_t* pending, int32_t count, int32_t& first,
                       int32_t& last);
