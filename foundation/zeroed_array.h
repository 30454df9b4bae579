#pragma once
// An owned array of a trivial type in memory from os_allocate_zeroed: making
// one writes nothing, large ones are the system's fresh pages, zeroed where
// first touched, and they go back to the system whole when freed.

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "foundation/os.h"

template <typename T>
class zeroed_array_c {
    static_assert(std::is_trivial_v<T>, "zero bytes must make a valid T");

public:
    zeroed_array_c() = default;
    // Every element 0. Throws std::bad_alloc when memory runs out.
    explicit zeroed_array_c(size_t count) {
        if (!make(count)) throw std::bad_alloc();
    }

    // Every element 0 again, in fresh memory where it can be had (nothing
    // written, and untouched pages stay out of memory), else by writing
    // zeros over the elements. Only while nobody else uses the array.
    void zero() {
        const size_t count = data.get_deleter().count;
        zeroed_array_c fresh;
        if (fresh.make(count))
            *this = std::move(fresh);
        else if (data)
            std::memset(static_cast<void*>(data.get()), 0, count * sizeof(T));
    }

    T* get() const { return data.get(); }
    T& operator[](size_t i) const { return data.get()[i]; }
    explicit operator bool() const { return data != nullptr; }

private:
    bool make(size_t count) {
        data = std::unique_ptr<T, free_t>(static_cast<T*>(os_allocate_zeroed(count * sizeof(T))), free_t{count});
        return data != nullptr;
    }

    struct free_t {
        size_t count = 0;
        void operator()(T* block) const { os_free_zeroed(block, count * sizeof(T)); }
    };
    std::unique_ptr<T, free_t> data;
};
