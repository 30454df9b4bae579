/*
 * Implements list_c as a chain of malloc blocks, one per element, each holding a node header
 * followed by a copy of the element. add appends at last, remove unlinks any node and frees it,
 * and pop and clear are built on remove.
 */
#include "foundation/list.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// This is the header size rounded up to the next multiple of max_align_t's alignment; with three
// 8-byte pointers and 16-byte alignment, 24 becomes 32.
constexpr size_t data_offset =
    (sizeof(list_node_t) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

}  // namespace

list_c::list_c(int32_t element_size) : element_size(element_size) {}

list_c::~list_c() { clear(); }

void list_c::init(int32_t size) {
    clear();
    element_size = size;
}

void list_c::add(const void* element) {
    // A zero or negative element size stores nothing, and element is then never read.
    size_t bytes = size_t(element_size > 0 ? element_size : 0);
    auto* node = static_cast<list_node_t*>(std::malloc(data_offset + bytes));
    if (!node) throw std::bad_alloc();
    node->data = reinterpret_cast<char*>(node) + data_offset;
    if (bytes) std::memcpy(node->data, element, bytes);
    // The node is filled in before it is linked, so a failed malloc above leaves the list as it
    // was.
    node->prev = last;
    node->next = nullptr;
    if (last)
        last->next = node;
    else
        first = node;
    last = node;
    ++count;
}

list_node_t* list_c::node_at(int32_t position) const {
    if (position < 0) return nullptr;
    list_node_t* node = first;
    while (node && position--) node = node->next;
    return node;
}

// The node must belong to this list, since first, last and count are updated from its links.
void list_c::remove(list_node_t* node) {
    if (!node) return;
    if (node->prev)
        node->prev->next = node->next;
    else
        first = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        last = node->prev;
    std::free(node);
    --count;
}

bool list_c::pop(void* out) {
    if (!last) return false;
    // The copy comes first because remove frees the block that holds the data.
    if (element_size > 0) std::memcpy(out, last->data, size_t(element_size));
    remove(last);
    return true;
}

void list_c::clear() {
    while (first) remove(first);
}
