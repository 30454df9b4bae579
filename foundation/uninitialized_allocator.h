#pragma once
// The standard allocator (or another one, base_t), except that elements made
// without a value are left unwritten: a vector of plain records resized with
// it does not zero its new memory, so that the threads that fill the records
// are the first to touch their pages, side by side, instead of the resizing
// thread alone.

#include <memory>
#include <new>
#include <utility>

template <class T, class base_t = std::allocator<T>>
struct uninitialized_allocator_t : base_t {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = uninitialized_allocator_t<U, typename std::allocator_traits<base_t>::template rebind_alloc<U>>;
    };

    uninitialized_allocator_t() = default;
    template <class U, class other_base_t>
    uninitialized_allocator_t(const uninitialized_allocator_t<U, other_base_t>& other) noexcept
        : base_t(static_cast<const other_base_t&>(other)) {}

    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
