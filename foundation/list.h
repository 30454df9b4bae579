#pragma once
// Doubly linked list of raw element copies. Elements are copied in and out
// byte for byte; no constructor or destructor of the element type runs, so a
// list of pointers never owns what they point to.

#include <cstddef>
#include <cstdint>

// One heap block per element: this header, then the element bytes, which
// start at the next multiple of malloc's alignment so any type sits aligned.
struct list_node_t {
    list_node_t* prev;
    void* data;  // always the bytes right behind this header
    list_node_t* next;
};

class list_c {
public:
    list_c() = default;  // element size 0 until init
    explicit list_c(int32_t element_size);
    list_c(const list_c&) = delete;
    list_c& operator=(const list_c&) = delete;
    virtual ~list_c();

    // Drops every node and starts over with a new element size.
    void init(int32_t element_size);
    // Appends a copy of element_size bytes; throws std::bad_alloc and
    // leaves the list unchanged when the heap is exhausted.
    void add(const void* element);
    list_node_t* node_at(int32_t position) const;  // null past the end
    void remove(list_node_t* node);
    // Moves the last element into out; false (out untouched) when empty.
    bool pop(void* out);
    void clear();  // keeps the element size

    int32_t element_size = 0;
    int32_t count = 0;
    list_node_t* first = nullptr;
    list_node_t* last = nullptr;
};

// Last in, first out: push with add, take with pop.
class stack_c : public list_c {
public:
    stack_c() = default;
    explicit stack_c(int32_t element_size) : list_c(element_size) {}
};
