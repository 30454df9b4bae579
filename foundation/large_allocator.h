#pragma once
// The allocator of arrays of many megabytes: their memory comes from
// os_allocate_large, on 2 MB pages where the system gives them. A vector of
// plain records on it (large_vector_t) also leaves the elements it makes
// without a value unwritten, as uninitialized_allocator_t does.

#include <cstddef>
#include <new>
#include <vector>

#include "foundation/os.h"
#include "foundation/uninitialized_allocator.h"

template <class T>
struct large_allocator_t {
    static_assert(alignof(T) <= alignof(double), "large blocks promise the alignment of doubles only");
    using value_type = T;

    large_allocator_t() = default;
    template <class U>
    large_allocator_t(const large_allocator_t<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        void* block = os_allocate_large(n * sizeof(T));
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t n) noexcept { os_free_large(block, n * sizeof(T)); }

    template <class U>
    bool operator==(const large_allocator_t<U>&) const noexcept {
        return true;
    }
};

template <class T>
using large_vector_t = std::vector<T, uninitialized_allocator_t<T, large_allocator_t<T>>>;
