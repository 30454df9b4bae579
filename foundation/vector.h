#pragma once
// Growable array of raw element copies. Grows linearly by its grow step, so
// a caller who knows its typical sizes keeps reallocations rare. Elements are
// copied byte for byte; a vector of pointers never owns what they point to.
// Heap exhaustion throws std::bad_alloc and leaves the vector unchanged.

#include <cstddef>
#include <cstdint>
#include <type_traits>

class vector_c {
public:
    vector_c() = default;  // no storage: create must follow
    // large: the storage comes from os_allocate_large, for a vector sized
    // once to many megabytes; it moves by copying whenever it grows.
    vector_c(int32_t element_size, int32_t grow_step, bool large = false);
    vector_c(const vector_c& other);
    vector_c& operator=(const vector_c& other);
    virtual ~vector_c();

    void create(int32_t element_size, int32_t grow_step);
    int add(const void* element);  // index of the new element
    bool add_unique(const void* element);  // false when a byte-equal element exists
    void* add_empty();  // unwritten slot for the caller to fill
    void get(int32_t index, void* out) const;
    void set(int32_t index, const void* in);
    void remove(int32_t index);
    void resize(int32_t n);  // no initialisation of new elements
    void zap();  // trims the storage to exactly the count
    void destroy();
    void clone(const vector_c& other);

    int32_t cnt() const { return count_; }
    size_t size() const { return size_t(count_) * size_t(element_size_); }
    void* buf() { return storage_; }
    const void* buf() const { return storage_; }
    void* buf(int32_t index) { return storage_ + ptrdiff_t(index) * element_size_; }
    const void* buf(int32_t index) const { return storage_ + ptrdiff_t(index) * element_size_; }

    int32_t element_size() const { return element_size_; }
    int32_t grow_step() const { return grow_step_; }
    int32_t capacity() const { return capacity_; }

private:
    void swap(vector_c& other) noexcept;
    bool reallocate(int32_t elements);  // false keeps the old storage
    void release();  // frees the storage
    // Makes room for one more element; returns where element now lives,
    // which moves with the storage when it pointed into it.
    const void* grow_for(const void* element);

    int32_t element_size_ = 0;
    int32_t grow_step_ = 0;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    char* storage_ = nullptr;
    bool large_ = false;
};

// Typed form over an element type copyable as raw bytes.
template <class T>
class tvector_c : public vector_c {
    static_assert(std::is_trivially_copyable_v<T>, "vector elements are copied as raw bytes");

public:
    explicit tvector_c(int32_t grow_step) : vector_c(int32_t(sizeof(T)), grow_step) {}

    void create(int32_t grow_step) { vector_c::create(int32_t(sizeof(T)), grow_step); }
    int add(const T& value) { return vector_c::add(&value); }
    bool add_unique(const T& value) { return vector_c::add_unique(&value); }

    T& operator[](int32_t index) { return static_cast<T*>(buf())[index]; }
    const T& operator[](int32_t index) const { return static_cast<const T*>(buf())[index]; }
    T* begin() { return static_cast<T*>(buf()); }
    T* end() { return begin() + cnt(); }
    const T* begin() const { return static_cast<const T*>(buf()); }
    const T* end() const { return begin() + cnt(); }
};
