#pragma once
// What a drag between the editors carries: the address of a row or a value
// inside this process. A drop reads nothing through an address until a
// table of live objects of the type its kind promises holds it, so an
// address of one type is never taken for another.

#include <windows.h>

#include <cstdint>
#include <vector>

// The objects of one type alive now, by address; GUI thread.
template <class T>
class live_set_c {
public:
    void add(T* object) { objects.push_back(object); }
    void remove(const T* object) { std::erase(objects, object); }
    // The live object at the address, or null; nothing is read through it.
    T* find(const void* address) const {
        for (T* object : objects)
            if (static_cast<const void*>(object) == address) return object;
        return nullptr;
    }
    const std::vector<T*>& all() const { return objects; }

private:
    std::vector<T*> objects;
};

// The address a dropped payload holds: one pointer, or the 64-bit item value
// a thumbnail list drags, from a window of this process; null for anything
// else.
const void* dropped_address(HWND source, const void* data, int32_t size);
