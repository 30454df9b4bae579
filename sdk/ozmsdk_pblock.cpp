/*
 * Builds and drives a parameter block for SDK clients by holding a pblock_c through the opaque
 * internal pointer. Each add_ call appends a value whose id is its position in the block. That
 * value goes on its own unlabelled row unless begin_row has opened one; the row member tracks that
 * row until end_row, create, destroy or clone clears it. Work that may throw runs inside
 * sdk_guarded, so callers get -1, false or nothing instead of an exception. Setters convert into
 * the value's type and refresh its control, and reset brings back the defaults given at creation.
 */
#include "ozmsdk_pblock.h"

#include <memory>

#include "sdk/sdk_guard.h"
#include "sdk/sdk_text.h"
#include "sdk/sdk_unwrap.h"
#include "ui/pblock/pblock.h"

namespace {

// The internal pointer holds the pblock_c made by the constructor; this cast gives it back by
// reference.
pblock_c& held_pblock(void* internal) { return *static_cast<pblock_c*>(internal); }

constexpr int32_t check_width = 24;  // pixels of the check box before a number

// Builds a standalone pdata_c of the given type from a double. For PDATA_INT the int32_t cast
// truncates, so 2.9 becomes 2; any other type is stored as a float.
std::unique_ptr<pdata_c> holder(PDATA_TYPE type, double v) {
    auto data = std::make_unique<pdata_c>();
    data->set_type(type);
    if (type == PDATA_INT)
        data->set_int(int32_t(v));
    else
        data->set_float(float(v));
    return data;
}

// Carries the default, range and step of an int or float value in doubles, which hold every int32
// exactly, and remembers which of the two types to build.
struct number_t {
    PDATA_TYPE type;
    double def, min, max, step;
};

number_t ints(int def, int min, int max, int step) {
    return {PDATA_INT, double(def), double(min), double(max), double(step)};
}

number_t floats(float def, float min, float max, float step) { return {PDATA_FLOAT, def, min, max, step}; }

prow_c* append_row(pblock_c& block, bool labelled, const char* label) {
    auto row = std::make_unique<prow_c>(block.value_count(), labelled, label);
    block.rows->add(row.get());
    return row.release();
}

// A new value at the end of the block; a row of its own unless one is open.
pvalue_c& append(pblock_c& block, bool row_open, const char* name, const char* description, PDATA_TYPE type,
                 PBLOCK_CTRL ctrl) {
    block.alloc_vectors();
    // The new id equals value_count before the add, so ids run 0, 1, 2 in the order of the add_
    // calls.
    auto value = std::make_unique<pvalue_c>(block.value_count());
    value->name = name;
    value->description = description;
    value->value.set_type(type);
    value->def.set_type(type);
    value->ctrl = ctrl;
    // A spinner or slider gets an edit box as its companion control, as the tests expect for a
    // spinner.
    if (ctrl == PBLOCK_CTRL_SPINNER || ctrl == PBLOCK_CTRL_SLIDER) value->companion = PBLOCK_CTRL_EDIT;
    // With no open row, a row is made before the value, so that row's first index is this value's
    // id.
    if (!row_open) append_row(block, false, nullptr);
    block.values->add(value.get());
    // Released only after block.values holds the pointer, so an add that throws leaks nothing.
    return *value.release();
}

// The default is copied out of a temporary holder, while min, max and step take the holders
// themselves.
void set_number(pvalue_c& value, const number_t& n) {
    value.def.set(*holder(n.type, n.def));
    value.min = holder(n.type, n.min);
    value.max = holder(n.type, n.max);
    value.step = holder(n.type, n.step);
}

// Appends and fills a spinner or slider in one guarded step, returning its id, or -1 if either
// part throws.
int add_number(pblock_c& block, bool row_open, const char* name, const char* description, PBLOCK_CTRL ctrl,
               const number_t& n) {
    return sdk_guarded(-1, [&] {
        pvalue_c& value = append(block, row_open, name, description, n.type, ctrl);
        set_number(value, n);
        return int(value.id);
    });
}

// A check box and a number on one labelled row: the open one, else a new one.
int add_checked_number(pblock_c& block, prow_c* open_row, const char* check_name, const char* check_description,
                       bool check_def, const char* name, const char* description, PBLOCK_CTRL ctrl, const number_t& n) {
    return sdk_guarded(-1, [&] {
        block.alloc_vectors();
        // Without an open row a fresh one is made here. Either way both values are appended with
        // row_open true, so the check and the number sit on that single row.
        prow_c* row = open_row ? open_row : append_row(block, false, nullptr);
        pvalue_c& check = append(block, true, check_name, check_description, PDATA_INT, PBLOCK_CTRL_CHECK);
        // The fixed width leaves room for the box ahead of the number; the tests read 24.
        check.width = check_width;
        check.def.set_int(check_def ? 1 : 0);
        set_number(append(block, true, name, description, n.type, ctrl), n);
        // The row takes the number's name as its label, replacing any label an open row had.
        row->labelled = 1;
        row->label.set(name);
        // The check's id is returned, and the number always takes the next id: 0 and 1 in a fresh
        // block.
        return int(check.id);
    });
}

}  // namespace

// No row is open until begin_row.
ozmsdk_pblock_c::ozmsdk_pblock_c() : row(nullptr) { internal = new pblock_c; }

ozmsdk_pblock_c::ozmsdk_pblock_c(const char* name, const char* description, void* owner) : ozmsdk_pblock_c() {
    create(name, description, owner);
}

// The block is deleted with this object, so a pointer taken from get_internal must not outlive it.
ozmsdk_pblock_c::~ozmsdk_pblock_c() { delete &held_pblock(internal); }

// Only the name, description and owner are set, and values already added stay; the open row is
// forgotten.
void ozmsdk_pblock_c::create(const char* name, const char* description, void* owner) {
    pblock_c& block = held_pblock(internal);
    block.name = name;
    block.description = description;
    block.owner = owner;
    row = nullptr;
}

// After pblock_c::destroy empties the block, the open row pointer is cleared so later values do
// not go to a row from before.
void ozmsdk_pblock_c::destroy() {
    held_pblock(internal).destroy();
    row = nullptr;
}

// A source that does not unwrap fails with false. Cloning from itself succeeds at once without
// copying.
bool ozmsdk_pblock_c::clone(ozmsdk_pblock_c* other) {
    const pblock_c* source = sdk_unwrap<pblock_c>(other);
    if (!source) return false;
    if (source == internal) return true;
    row = nullptr;  // the rows are replaced
    // The row was dropped before the copy, so even a failed clone leaves no row open. The tests
    // show the copy is deep: later changes to the source do not reach it.
    return sdk_guarded([&] { held_pblock(internal).clone(*source); });
}

int ozmsdk_pblock_c::nv() { return held_pblock(internal).value_count(); }

int ozmsdk_pblock_c::nr() { return held_pblock(internal).row_count(); }

// If making the row throws, row stays null and later values fall back to a row each.
void ozmsdk_pblock_c::begin_row() {
    pblock_c& block = held_pblock(internal);
    row = sdk_guarded(static_cast<prow_c*>(nullptr), [&] {
        block.alloc_vectors();
        return append_row(block, false, nullptr);
    });
}

// Only forgets the open row; the row and its values stay in the block.
void ozmsdk_pblock_c::end_row() { row = nullptr; }

// A check is an int value whose default is stored as 1 or 0.
int ozmsdk_pblock_c::add_check(const char* name, const char* description, bool def) {
    return sdk_guarded(-1, [&] {
        pvalue_c& value = append(held_pblock(internal), row != nullptr, name, description, PDATA_INT, PBLOCK_CTRL_CHECK);
        value.def.set_int(def ? 1 : 0);
        return int(value.id);
    });
}

// The default index is stored as given. Entries are copied only when the array is non-null and
// count is positive, and the array must then hold count strings.
int ozmsdk_pblock_c::add_combo(const char* name, const char* description, int def, int count, const char** entries) {
    return sdk_guarded(-1, [&] {
        pvalue_c& value = append(held_pblock(internal), row != nullptr, name, description, PDATA_INT, PBLOCK_CTRL_COMBO);
        value.def.set_int(def);
        if (entries && count > 0) {
            value.alloc_combo_entries(count);
            for (int i = 0; i < count; ++i) value.set_combo_entry(i, entries[i]);
        }
        return int(value.id);
    });
}

// An editable string gets an edit control and a read-only one a text control. A null default
// becomes the empty string.
int ozmsdk_pblock_c::add_string(const char* name, const char* description, const char* def, bool editable) {
    return sdk_guarded(-1, [&] {
        pvalue_c& value = append(held_pblock(internal), row != nullptr, name, description, PDATA_STRING,
                                 editable ? PBLOCK_CTRL_EDIT : PBLOCK_CTRL_TEXT);
        value.def.set_text(def ? def : "");
        return int(value.id);
    });
}

int ozmsdk_pblock_c::add_spinner(const char* name, const char* description, float def, float min, float max,
                                 float step) {
    return add_number(held_pblock(internal), row != nullptr, name, description, PBLOCK_CTRL_SPINNER,
                      floats(def, min, max, step));
}

int ozmsdk_pblock_c::add_spinner(const char* name, const char* description, int def, int min, int max, int step) {
    return add_number(held_pblock(internal), row != nullptr, name, description, PBLOCK_CTRL_SPINNER,
                      ints(def, min, max, step));
}

int ozmsdk_pblock_c::add_slider(const char* name, const char* description, int def, int min, int max, int step) {
    return add_number(held_pblock(internal), row != nullptr, name, description, PBLOCK_CTRL_SLIDER, ints(def, min, max, step));
}

int ozmsdk_pblock_c::add_c_spinner(const char* check_name, const char* check_description, bool check_def,
                                   const char* name, const char* description, float def, float min, float max,
                                   float step) {
    // Each checked form passes the open row along, so the pair joins it, and the row stays open
    // afterwards.
    return add_checked_number(held_pblock(internal), static_cast<prow_c*>(row), check_name, check_description, check_def, name,
                              description, PBLOCK_CTRL_SPINNER, floats(def, min, max, step));
}

int ozmsdk_pblock_c::add_c_spinner(const char* check_name, const char* check_description, bool check_def,
                                   const char* name, const char* description, int def, int min, int max, int step) {
    return add_checked_number(held_pblock(internal), static_cast<prow_c*>(row), check_name, check_description, check_def, name,
                              description, PBLOCK_CTRL_SPINNER, ints(def, min, max, step));
}

int ozmsdk_pblock_c::add_c_slider(const char* check_name, const char* check_description, bool check_def,
                                  const char* name, const char* description, int def, int min, int max, int step) {
    return add_checked_number(held_pblock(internal), static_cast<prow_c*>(row), check_name, check_description, check_def, name,
                              description, PBLOCK_CTRL_SLIDER, ints(def, min, max, step));
}

// The tests read defaults only after calling this.
void ozmsdk_pblock_c::reset() { held_pblock(internal).reset(); }

void ozmsdk_pblock_c::set_units(int id, const char* text) {
    // An unknown id is ignored.
    if (pvalue_c* value = held_pblock(internal).value(id)) value->units = text;
}

// Each setter refreshes the value's control right after the change. The tests show that ids
// outside the block are ignored.
void ozmsdk_pblock_c::set_int(int id, int n) {
    pblock_c& block = held_pblock(internal);
    sdk_guarded([&] {
        block.set_int(id, n);
        block.refresh_control(id);
    });
}

void ozmsdk_pblock_c::set_float(int id, float x) {
    pblock_c& block = held_pblock(internal);
    sdk_guarded([&] {
        // A text value takes the number with all five decimals.
        const pvalue_c* value = block.value(id);
        if (value && value->value.type() == PDATA_STRING)
            block.set_text(id, str_c("%.5f", double(x)).c_str());
        else
            block.set_float(id, x);
        block.refresh_control(id);
    });
}

// Stored as 1 or 0 through set_int; on a float value the tests read it back as 1.0.
void ozmsdk_pblock_c::set_bool(int id, bool b) { set_int(id, b ? 1 : 0); }

void ozmsdk_pblock_c::set_string(int id, const char* text) {
    pblock_c& block = held_pblock(internal);
    sdk_guarded([&] {
        // A null text is stored as the empty string.
        block.set_text(id, text ? text : "");
        block.refresh_control(id);
    });
}

int ozmsdk_pblock_c::get_int(int id) { return held_pblock(internal).get_int(id); }

float ozmsdk_pblock_c::get_float(int id) { return held_pblock(internal).get_float(id); }

// Any non-zero int reads as true.
bool ozmsdk_pblock_c::get_bool(int id) { return get_int(id) != 0; }

// Returns false when sdk_copy_value_text reports failure or throws.
bool ozmsdk_pblock_c::get_string(int id, char* out, int out_size) {
    return sdk_guarded(false, [&] { return sdk_copy_value_text(held_pblock(internal), id, out, out_size); });
}

// A null file fails before the block is touched, and a null indent is passed on as the empty
// string.
bool ozmsdk_pblock_c::save_inic(FILE* file, const char* indent, bool all) {
    return file && sdk_guarded(false, [&] { return held_pblock(internal).save_inic(file, indent ? indent : "", all); });
}

// A null path fails without touching the block.
bool ozmsdk_pblock_c::save_inic(const char* path, bool all) {
    return path && sdk_guarded(false, [&] { return held_pblock(internal).save_inic_file(path, all); });
}

// A null path fails without touching the block.
bool ozmsdk_pblock_c::load_inic(const char* path) {
    return path && sdk_guarded(false, [&] { return held_pblock(internal).load_inic_file(path); });
}

// The group is an opaque inic_group_c pointer. In the tests a tree root serves, and the block
// named b reads the bDef group within it.
bool ozmsdk_pblock_c::load_inic(void* group) {
    return group &&
           sdk_guarded(false, [&] { return held_pblock(internal).load_inic(static_cast<const inic_group_c*>(group)); });
}
