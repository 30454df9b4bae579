#pragma once
// The standard allocator, except that elements made without a value are
// left unwritten: a vector of plain records resized with it does not zero
// its new memory, so that the threads that fill the records are the first
// to touch their pages, side by side, instead of the resizing thread alone.

#include <memory>
#include <new>
#include <utility>

template <class T>
struct uninitialized_allocator_t : std::allocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = uninitialized_allocator_t<U>;
    };

    uninitialized_allocator_t() = default;
    template <class U>
    uninitialized_allocator_t(const uninitialized_allocator_t<U>&) noexcept {}

    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
