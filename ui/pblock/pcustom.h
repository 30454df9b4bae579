#pragma once
// Handler of a custom value type (colour, texture map, lens ...). A custom
// value holds a handler and an opaque data pointer that only the handler
// creates, copies, frees, reads, writes and edits. Handlers keep no state:
// one static instance serves every value of its type.

#include <cstdint>
#include <cstdio>

class inic_group_c;
class pblock_c;
class pvalue_c;
class peditor_c;

class pcustom_c {
public:
    virtual ~pcustom_c() = default;
    // A new editor for the value, not yet a window; the caller owns it.
    virtual peditor_c* create_editor(pblock_c* block, pvalue_c* value) const = 0;
    // argument selects a variant of the type, or carries a reference.
    virtual void* new_value(intptr_t argument) const = 0;
    virtual void* clone_value(void* data) const = 0;  // an independent copy
    virtual void delete_value(void* data) const = 0;  // null is ignored
    virtual int32_t packed_size() const = 0;
    // The value's fixed-size byte image, valid until the value changes.
    virtual void* pack(void* data) const = 0;
    virtual void unpack(void* data, const void* packed) const = 0;
    // name is the value's name as declared; group holds the block's
    // statements. Missing statements leave data as it is.
    virtual void read_text(void* data, const char* name, const inic_group_c* group) const = 0;
    // Writes at indent; the caller ends with one line feed of its own.
    virtual void write_text(void* data, const char* name, std::FILE* file, const char* indent) const = 0;
    virtual int32_t editor_height(void* data) const = 0;  // pixels
};
