/*
 * Implements vector_c as one block of capacity_ slots of element_size_ bytes, of which count_ are
 * in use. The storage comes from realloc or, when large_ is set, from os_allocate_large, with a
 * copy on every move. reallocate is the only place where the block changes, and release frees it
 * in the way large_ selects. Copy assignment, create and clone build a fresh vector and swap it
 * in, so a throw leaves the target as it was.
 */
#include "foundation/vector.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "foundation/os.h"

namespace {

// Bytes for n elements, refusing sizes that wrap around size_t.
size_t bytes_for(int32_t n, int32_t element_size) {
    // A count or size of zero or less means no bytes, which reallocate treats as freeing the
    // block.
    if (n <= 0 || element_size <= 0) return 0;
    // The product must fit in size_t; for example, a 4-byte element allows at most SIZE_MAX / 4
    // elements.
    if (size_t(n) > std::numeric_limits<size_t>::max() / size_t(element_size)) throw std::bad_alloc();
    return size_t(n) * size_t(element_size);
}

}  // namespace

vector_c::vector_c(int32_t element_size, int32_t grow_step, bool large)
    : element_size_(element_size), grow_step_(grow_step < 1 ? 1 : grow_step), large_(large) {
    if (!reallocate(grow_step_)) throw std::bad_alloc();
}

vector_c::vector_c(const vector_c& other)
    : element_size_(other.element_size_), grow_step_(other.grow_step_), count_(other.count_), large_(other.large_) {
    // The copy takes over the source's capacity, not just its count, and copies only the bytes in
    // use.
    if (!reallocate(other.capacity_)) throw std::bad_alloc();
    if (size_t bytes = size()) std::memcpy(storage_, other.storage_, bytes);
}

vector_c& vector_c::operator=(const vector_c& other) {
    clone(other);
    return *this;
}

vector_c::~vector_c() { release(); }

void vector_c::release() {
    // The large free needs the block's byte size, taken from capacity_. reallocate therefore calls
    // release while capacity_ still describes the old block and updates capacity_ only afterwards.
    if (large_) os_free_large(storage_, bytes_for(capacity_, element_size_));
    else std::free(storage_);
    storage_ = nullptr;
}

void vector_c::swap(vector_c& other) noexcept {
    std::swap(element_size_, other.element_size_);
    std::swap(grow_step_, other.grow_step_);
    std::swap(count_, other.count_);
    std::swap(capacity_, other.capacity_);
    std::swap(storage_, other.storage_);
    std::swap(large_, other.large_);
}

void vector_c::create(int32_t element_size, int32_t grow_step) {
    vector_c fresh(element_size, grow_step);
    swap(fresh);
}

void vector_c::clone(const vector_c& other) {
    vector_c copy(other);
    swap(copy);
}

void vector_c::destroy() {
    release();
    element_size_ = grow_step_ = count_ = capacity_ = 0;
}

bool vector_c::reallocate(int32_t elements) {
    size_t bytes = bytes_for(elements, element_size_);
    // Zero bytes frees the block, and capacity_ becomes elements, which is 0 when an empty vector
    // is zapped.
    if (bytes == 0) {
        release();
    } else if (large_) {
        auto* fresh = static_cast<char*>(os_allocate_large(bytes));
        if (!fresh) return false;
        // Only the bytes in use move, and never more than the new block holds.
        if (storage_) std::memcpy(fresh, storage_, std::min(bytes, size()));
        release();
        storage_ = fresh;
    } else {
        // realloc leaves the old block in place on failure, so false keeps the vector intact.
        void* fresh = std::realloc(storage_, bytes);
        if (!fresh) return false;
        storage_ = static_cast<char*>(fresh);
    }
    capacity_ = elements;
    return true;
}

const void* vector_c::grow_for(const void* element) {
    // While a free slot remains, nothing moves and the source pointer stays valid.
    if (count_ < capacity_) return element;
    int32_t step = grow_step_ < 1 ? 1 : grow_step_;
    // This prevents capacity_ + step from overflowing int32_t.
    if (capacity_ > std::numeric_limits<int32_t>::max() - step) throw std::bad_alloc();

    // An element taken from this vector's own storage would dangle after
    // the move, so remember its offset instead.
    auto address = reinterpret_cast<uintptr_t>(element);
    auto base = reinterpret_cast<uintptr_t>(storage_);
    // With 4-byte elements and 2 in use, an address at base + 4 lies inside, at offset 4, and is
    // remapped to the new storage + 4.
    bool inside = storage_ && address >= base && address < base + size();
    size_t offset = inside ? address - base : 0;

    if (!reallocate(capacity_ + step)) throw std::bad_alloc();
    return inside ? storage_ + offset : element;
}

int vector_c::add(const void* element) {
    element = grow_for(element);
    // With an element size of zero there is nothing to copy.
    if (element_size_ > 0) std::memcpy(buf(count_), element, size_t(element_size_));
    return count_++;
}

bool vector_c::add_unique(const void* element) {
    for (int32_t i = 0; i < count_; ++i)
        if (std::memcmp(buf(i), element, size_t(element_size_)) == 0) return false;
    add(element);
    return true;
}

void* vector_c::add_empty() {
    // There is no source to track, so nullptr goes in.
    grow_for(nullptr);
    return buf(count_++);
}

void vector_c::get(int32_t index, void* out) const {
    assert(index >= 0 && index < count_);
    // memmove copies correctly even when out overlaps the stored element.
    std::memmove(out, buf(index), size_t(element_size_));
}

void vector_c::set(int32_t index, const void* in) {
    assert(index >= 0 && index < count_);
    std::memmove(buf(index), in, size_t(element_size_));
}

void vector_c::remove(int32_t index) {
    // An index out of range does nothing. For a count of 4, index 1 moves the 2 elements after it
    // down one slot.
    if (index < 0 || index >= count_) return;
    std::memmove(buf(index), buf(index + 1), size_t(count_ - index - 1) * size_t(element_size_));
    --count_;
}

void vector_c::resize(int32_t n) {
    if (n < 0) n = 0;
    // Never claim elements without storage behind them.
    if (n > capacity_ && !reallocate(n)) throw std::bad_alloc();
    count_ = n;
}

void vector_c::zap() {
    // A failed shrink keeps the larger block, which is still correct.
    reallocate(count_);
}
