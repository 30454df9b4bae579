#pragma once
// The handler shape shared by the custom types whose value is an object
// with parameter blocks of its own (refractive index, lens, diaphragm,
// resolution). V provides:
//   a constructor building its rows at their defaults;
//   packed_t, a fixed-size record, and the member `packed` of that type;
//   const packed_t& pack(), refreshing `packed` from the rows;
//   void unpack(const packed_t&), storing a record into the rows and `packed`;
//   void read_group(const inic_group_c*), reading its own group;
//   void write_keys(std::FILE*, const char* indent), the lines of its group.
// A value's listener is never copied: clones start without one.

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/inic/inic_group.h"
#include "ui/pblock/pblock_ui.h"
#include "ui/pblock/pcustom.h"

template <class V>
class custom_object_c : public pcustom_c {
public:
    peditor_c* create_editor(pblock_c* block, pvalue_c* value) const override {
        return pblock_ui().create_editor(this, block, value);
    }
    void* new_value(intptr_t) const override { return new V; }
    // Goes through the packed record, so the rules of unpack apply.
    void* clone_value(void* data) const override {
        if (!data) return nullptr;
        auto* source = static_cast<V*>(data);
        auto* copy = new V;
        copy->unpack(source->pack());
        return copy;
    }
    void delete_value(void* data) const override { delete static_cast<V*>(data); }
    int32_t packed_size() const override { return int32_t(sizeof(typename V::packed_t)); }
    void* pack(void* data) const override {
        auto* value = static_cast<V*>(data);
        value->pack();
        return &value->packed;
    }
    void unpack(void* data, const void* packed) const override {
        typename V::packed_t record;  // the bytes may sit anywhere
        std::memcpy(&record, packed, sizeof record);
        static_cast<V*>(data)->unpack(record);
    }
    void read_text(void* data, const char* name, const inic_group_c* group) const override {
        const inic_group_c* own = group ? group->get_group(name, 0) : nullptr;
        if (own) static_cast<V*>(data)->read_group(own);
    }
    void write_text(void* data, const char* name, std::FILE* file, const char* indent) const override {
        std::fprintf(file, "%s\t%s\n%s\t{\n", indent, name, indent);
        static_cast<const V*>(data)->write_keys(file, indent);
        std::fprintf(file, "%s\t}\n", indent);
    }
};
