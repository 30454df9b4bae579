/*
 * Owns a block's values and rows through two lists of raw pointers. alloc_vectors makes the lists,
 * destroy deletes every element and both lists, and clone rebuilds them from another block.
 * copy_values moves content between existing blocks position by position. The typed accessors all
 * go through value(i), which yields null out of range, so each gives a neutral result there.
 */
#include "ui/pblock/pblock.h"

#include <algorithm>

#include "ui/pblock/pcustom.h"

namespace {

constexpr int32_t grow_step = 5;

}  // namespace

// destroy leaves both lists null, so running it here after an explicit destroy deletes nothing
// twice.
pblock_c::~pblock_c() { destroy(); }

void pblock_c::alloc_vectors() {
    if (!values) values = std::make_unique<tvector_c<pvalue_c*>>(grow_step);
    if (!rows) rows = std::make_unique<tvector_c<prow_c*>>(grow_step);
}

void pblock_c::destroy() {
    if (values)
        for (pvalue_c* v : *values) delete v;
    if (rows)
        for (prow_c* r : *rows) delete r;
    values.reset();
    rows.reset();
}

void pblock_c::reset() {
    for (int32_t i = 0; i < value_count(); ++i) value(i)->reset();
}

void pblock_c::copy_values(const pblock_c& source) {
    if (&source == this) return;
    int32_t n = std::min(value_count(), source.value_count());
    for (int32_t i = 0; i < n; ++i) {
        pvalue_c* to = value(i);
        const pvalue_c* from = source.value(i);
        if (to->custom) {
            // Data of another handler would be freed or read as the wrong type.
            if (from->custom != to->custom) continue;
            // The clone is made before the old data is deleted, so the value never points at freed
            // data while cloning.
            void* fresh = to->custom->clone_value(from->custom_data);
            to->custom->delete_value(to->custom_data);
            to->custom_data = fresh;
        } else {
            to->value.set(from->value);
        }
    }
    // Rows are matched by position too: with 3 rows here and 2 in source, only the first 2 take
    // the source's layout.
    n = std::min(row_count(), source.row_count());
    for (int32_t i = 0; i < n; ++i) {
        row(i)->first = source.row(i)->first;
        row(i)->labelled = source.row(i)->labelled;
        row(i)->label = source.row(i)->label;
    }
}

void pblock_c::clone(const pblock_c& source) {
    // Without this, destroy would delete the very values about to be copied.
    if (&source == this) return;
    destroy();
    name = source.name;
    description = source.description;
    window = source.window;
    owner = source.owner;
    alloc_vectors();
    for (int32_t i = 0; i < source.value_count(); ++i) {
        // The unique_ptr frees the copy if add throws; the list takes ownership only once it holds
        // the pointer.
        auto copy = std::make_unique<pvalue_c>(*source.value(i));
        values->add(copy.get());
        copy.release();
    }
    for (int32_t i = 0; i < source.row_count(); ++i) {
        const prow_c* from = source.row(i);
        auto copy = std::make_unique<prow_c>(from->first, from->labelled != 0, from->label.c_str());
        rows->add(copy.get());
        copy.release();
    }
}

void pblock_c::refresh_control(int32_t i) {
    if (window && value(i)) pblock_ui().update_controls(value(i), window);
}

void pblock_c::notify_changed(int32_t i) {
    if (pvalue_c* v = value(i)) v->notify_changed(this);
}

int32_t pblock_c::row_end(int32_t i) const {
    // Rows are contiguous, so a row ends where the next begins: with rows starting at 0 and 2 over
    // 3 values, row_end(0) is 2 and row_end(1) is 3.
    if (i + 1 < row_count()) return row(i + 1)->first;
    return value_count();
}

int32_t pblock_c::get_int(int32_t i) const { return value(i) ? value(i)->value.get_int() : 0; }

float pblock_c::get_float(int32_t i) const { return value(i) ? value(i)->value.get_float() : 0; }

const char* pblock_c::text(int32_t i) const { return value(i) ? value(i)->value.text() : ""; }

void* pblock_c::custom_data(int32_t i) const { return value(i) ? value(i)->custom_data : nullptr; }

void pblock_c::set_int(int32_t i, int32_t v) {
    if (value(i)) value(i)->value.set_int(v);
}

void pblock_c::set_float(int32_t i, float v) {
    if (value(i)) value(i)->value.set_float(v);
}

bool pblock_c::set_text(int32_t i, const char* v) { return value(i) && value(i)->value.set_text(v); }

int32_t pblock_c::limited_int(int32_t i) const { return value(i) ? value(i)->limited_int() : 0; }

float pblock_c::limited_float(int32_t i) const { return value(i) ? value(i)->limited_float() : 0; }
