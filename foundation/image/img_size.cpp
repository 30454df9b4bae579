/*
 * Saturating int64 multiply and add using the compiler's overflow builtins, a process-wide block
 * limit in a relaxed atomic capped at PTRDIFF_MAX, and mip dimensions.
 */
#include "foundation/image/img_size.h"

#include <atomic>
#include <cstddef>

int64_t img_size_mul(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) return INT64_MAX;
    return r;
}

int64_t img_size_add(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return INT64_MAX;
    return r;
}

namespace {

std::atomic<int64_t> size_limit{int64_t(PTRDIFF_MAX)};

}  // namespace

int64_t img_size_limit() { return size_limit.load(std::memory_order_relaxed); }

int64_t img_set_size_limit(int64_t bytes) {
    return size_limit.exchange(bytes < int64_t(PTRDIFF_MAX) ? bytes : int64_t(PTRDIFF_MAX), std::memory_order_relaxed);
}

int32_t img_level_dim(int32_t dim, int32_t level) {
    if (level < 0) level = 0;
    // A level of 31 or more gives 0, then 1; dimension 5 at level 2 gives 1.
    int32_t d = level < 31 ? dim >> level : 0;
    return d < 1 ? 1 : d;
}
