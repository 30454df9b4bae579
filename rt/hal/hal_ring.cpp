/*
 * Places draws in the dynamic-vertex ring and finds runs of changed slots.
 */
#include "rt/hal/hal_ring.h"

hal_ring_place_t hal_ring_place(uint32_t position, uint64_t bytes, uint32_t capacity) {
    if (bytes > capacity) return {false, false, 0};
    // Widening to 64 bits keeps position + bytes from wrapping; 64000 + 1537 exceeds 65536, so the
    // draw starts over at 0.
    if (uint64_t(position) + bytes > capacity) return {true, true, 0};
    return {true, false, position};
}

bool hal_changed_range(const int32_t* current, const int32_t* pending, int32_t count, int32_t& first,
                       int32_t& last) {
    first = -1;
    last = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (current[i] == pending[i]) continue;
        if (first < 0) first = i;
        last = i;
    }
    return first >= 0;
}
