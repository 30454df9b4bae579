#pragma once
// A named, ordered list of parameter values grouped into display rows.
// Values are addressed by position, which never changes for the life of
// the block. After writing a value directly, call refresh_control so its
// controls follow; listeners hear only of changes made through controls and
// of notify_changed.

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>

#include "foundation/vector.h"
#include "ui/pblock/pblock_builder.h"
#include "ui/pblock/pblock_ui.h"
#include "ui/pblock/prow.h"
#include "ui/pblock/pvalue.h"

class inic_group_c;

class pblock_c {
public:
    pblock_c() = default;
    pblock_c(const pblock_c&) = delete;
    pblock_c& operator=(const pblock_c&) = delete;
    virtual ~pblock_c();

    // Builds the values and rows from a definition list (see
    // pblock_builder.h) and resets them to their defaults. name,
    // description and owner are kept as pointers.
    void create(const char* name, const char* description, void* owner, std::initializer_list<pblock_item_t> items);
    void alloc_vectors();  // creates the value and row lists when missing
    void destroy();        // deletes every value and row and both lists
    void reset();          // every value to its default, clamped
    // Content of every value and the layout of every row of a block of the
    // same definition, converted where types differ. Custom data is cloned
    // (only between values of the same handler). Notifies nobody.
    void copy_values(const pblock_c& source);
    // Becomes a deep copy of source: values, rows and its pointers.
    void clone(const pblock_c& source);
    void refresh_control(int32_t i);  // nothing without a window
    void notify_changed(int32_t i);

    // Text form: a group named after the block with "Def" holding every
    // value that differs from its default. save_inic writes nothing and
    // answers false when no value is to be written.
    bool save_inic(std::FILE* file, const char* indent, bool force) const;
    // Loads from the first statement keyed name + "Def" inside group;
    // false, changing nothing, when there is none or it holds no group.
    bool load_inic(const inic_group_c* group);
    // False when the file cannot be written; an empty block leaves it empty.
    bool save_inic_file(const char* path, bool force) const;
    // False, changing nothing, when the file does not parse or lacks the
    // block's group.
    bool load_inic_file(const char* path);

    int32_t value_count() const { return values ? values->cnt() : 0; }
    int32_t row_count() const { return rows ? rows->cnt() : 0; }
    pvalue_c* value(int32_t i) const { return i >= 0 && i < value_count() ? (*values)[i] : nullptr; }
    prow_c* row(int32_t i) const { return i >= 0 && i < row_count() ? (*rows)[i] : nullptr; }
    // One past the last value of row i.
    int32_t row_end(int32_t i) const;

    // Typed reads by position; 0, "" or null past the end.
    int32_t get_int(int32_t i) const;
    float get_float(int32_t i) const;
    const char* text(int32_t i) const;
    void* custom_data(int32_t i) const;
    // Converting writes, no notification and no refresh; nothing past the
    // end. set_text answers false when nothing was stored: past the end, or
    // a text longer than a text value holds (pdata_text_max).
    void set_int(int32_t i, int32_t v);
    void set_float(int32_t i, float v);
    bool set_text(int32_t i, const char* v);
    // pvalue_c::limited_int and limited_float; 0 past the end.
    int32_t limited_int(int32_t i) const;
    float limited_float(int32_t i) const;

    std::unique_ptr<tvector_c<pvalue_c*>> values;  // owned values
    std::unique_ptr<tvector_c<prow_c*>> rows;      // owned rows
    const char* name = nullptr;
    const char* description = nullptr;
    pwindow_t window = nullptr;  // the window whose controls show the block
    void* owner = nullptr;
};
