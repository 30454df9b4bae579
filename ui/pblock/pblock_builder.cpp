/*
 * Reads a definition list into a block's values and rows. An item_reader_c walks the list and
 * answers an END tag past its end, so every nested read stops instead of overrunning. create scans
 * to BEGIN, then opens rows and builds values entry by entry. read_attributes dispatches each
 * value's tags, sending range, step and default arguments to read_holder and control data to
 * read_ctrl. At the end the lists are trimmed and every value is reset.
 */
#include "ui/pblock/pblock_builder.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "ui/pblock/pblock.h"
#include "ui/pblock/pcustom.h"

namespace {

// Hands out the items one at a time; past the end it answers
// PBLOCK_TAG_END, which closes whatever is being read.
class item_reader_c {
public:
    item_reader_c(const pblock_item_t* begin, const pblock_item_t* end) : at(begin), end(end) {}

    int32_t remaining() const { return int32_t(end - at); }
    const pblock_item_t& next() { return at < end ? *at++ : past_end; }

    int32_t next_int() {
        const pblock_item_t& item = next();
        if (item.kind == pblock_item_t::INTEGER) return int32_t(item.integer);
        // The bounds are the widest for which truncation still fits int32_t, keeping the cast
        // defined: -2147483648.9 gives -2147483648, while 2147483648.0 or a NaN gives 0.
        if (item.kind == pblock_item_t::REAL && item.real > -2147483649.0 && item.real < 2147483648.0)
            return int32_t(item.real);
        return 0;
    }
    intptr_t next_argument() {
        const pblock_item_t& item = next();
        // Only integer items count; a null or any other item gives argument 0.
        return item.kind == pblock_item_t::INTEGER ? intptr_t(item.integer) : 0;
    }
    double next_real() {
        const pblock_item_t& item = next();
        if (item.kind == pblock_item_t::REAL) return item.real;
        if (item.kind == pblock_item_t::INTEGER) return double(item.integer);
        return 0;
    }
    const char* next_text() {
        const pblock_item_t& item = next();
        return item.kind == pblock_item_t::TEXT ? item.text : nullptr;
    }
    const wchar_t* next_wide_text() {
        const pblock_item_t& item = next();
        return item.kind == pblock_item_t::WIDE_TEXT ? item.wide_text : nullptr;
    }
    pnotifier_c* next_listener() {
        const pblock_item_t& item = next();
        return item.kind == pblock_item_t::LISTENER ? item.listener : nullptr;
    }
    const pcustom_c* next_custom() {
        const pblock_item_t& item = next();
        return item.kind == pblock_item_t::CUSTOM ? item.custom : nullptr;
    }
    const pexplorer_c* next_explorer() {
        const pblock_item_t& item = next();
        return item.kind == pblock_item_t::EXPLORER ? item.explorer : nullptr;
    }

private:
    static inline const pblock_item_t past_end{PBLOCK_TAG_END};
    const pblock_item_t* at;
    const pblock_item_t* end;
};

// A new holder of the value's type with the next argument in it; null for
// types that take no argument.
std::unique_ptr<pdata_c> read_holder(item_reader_c& items, PDATA_TYPE type) {
    auto holder = std::make_unique<pdata_c>();
    // The type is set before the value, so the setters below store into a holder of that type.
    holder->set_type(type);
    switch (type) {
    case PDATA_INT: holder->set_int(items.next_int()); break;
    case PDATA_FLOAT: holder->set_float(float(items.next_real())); break;
    case PDATA_STRING: holder->set_text(items.next_text()); break;
    // Types without an argument consume no item, so a custom value's range, step or default tag is
    // followed directly by the next tag.
    default: return nullptr;
    }
    return holder;
}

void read_ctrl(item_reader_c& items, pvalue_c& value) {
    value.ctrl = PBLOCK_CTRL(items.next_int());
    value.ctrl_id = items.next_int();
    switch (value.ctrl) {
    case PBLOCK_CTRL_COMBO: {
        int32_t n = items.next_int();
        // The count is capped by the items left, so a count of 1000 with none left allocates no
        // entries instead of reading past the list.
        value.alloc_combo_entries(std::min(n, items.remaining()));
        for (int32_t i = 0; i < value.combo_count(); ++i) value.set_combo_entry(i, items.next_text());
        break;
    }
    case PBLOCK_CTRL_SLIDER:
    case PBLOCK_CTRL_PICK_FOLDER:
    case PBLOCK_CTRL_SPINNER:
        value.companion = PBLOCK_CTRL(items.next_int());
        value.companion_id = items.next_int();
        break;
    case PBLOCK_CTRL_PICK_OPEN:
    case PBLOCK_CTRL_PICK_SAVE:
        value.companion = PBLOCK_CTRL(items.next_int());
        value.companion_id = items.next_int();
        value.explorer = items.next_explorer();
        value.caption = items.next_wide_text();
        break;
    default: break;
    }
}

// Attributes up to the value's PBLOCK_TAG_END; a later tag of a kind
// overrides an earlier one, anything unknown is skipped.
void read_attributes(item_reader_c& items, pvalue_c& value) {
    PDATA_TYPE type = value.value.type();
    for (;;) {
        const pblock_item_t& item = items.next();
        // Non-integer items cannot be tags and are skipped one at a time, as are unknown integers
        // in the default case.
        if (item.kind != pblock_item_t::INTEGER) continue;
        switch (item.integer) {
        case PBLOCK_TAG_END: return;
        case PBLOCK_TAG_RANGE: {
            // Both bounds are read before either is assigned, so a later RANGE replaces min and
            // max together; for a custom value both become null.
            auto min = read_holder(items, type);
            auto max = read_holder(items, type);
            value.min = std::move(min);
            value.max = std::move(max);
            break;
        }
        case PBLOCK_TAG_STEP: value.step = read_holder(items, type); break;
        case PBLOCK_TAG_DEFAULT:
            // A null holder, as for a custom type, leaves the default unchanged.
            if (auto def = read_holder(items, type)) value.def = *def;
            break;
        case PBLOCK_TAG_LISTENER: value.listener = items.next_listener(); break;
        case PBLOCK_TAG_CTRL: read_ctrl(items, value); break;
        case PBLOCK_TAG_CUSTOM: {
            const pcustom_c* custom = items.next_custom();
            intptr_t argument = items.next_argument();
            // The new handler and argument are read first and only then is the earlier handler's
            // data freed, so a repeated CUSTOM tag leaves only the last data alive.
            if (value.custom) value.custom->delete_value(value.custom_data);
            value.custom = custom;
            value.custom_data = custom ? custom->new_value(argument) : nullptr;
            break;
        }
        case PBLOCK_TAG_UNITS: value.units = items.next_text(); break;
        case PBLOCK_TAG_WIDTH: value.width = items.next_int(); break;
        case PBLOCK_TAG_LINK: value.link = items.next_int(); break;
        case PBLOCK_TAG_MASK: value.mask = items.next_int(); break;
        default: break;
        }
    }
}

}  // namespace

void pblock_c::create(const char* name, const char* description, void* owner,
                      std::initializer_list<pblock_item_t> items) {
    this->name = name;
    this->description = description;
    this->owner = owner;
    item_reader_c reader(items.begin(), items.end());

    // Everything up to BEGIN is skipped; an END first, or no BEGIN at all, leaves the block empty
    // but still trimmed and reset.
    bool begun = false;
    while (reader.remaining() > 0) {
        const pblock_item_t& item = reader.next();
        if (item.is_int(PBLOCK_TAG_BEGIN)) {
            begun = true;
            break;
        }
        if (item.is_int(PBLOCK_TAG_END)) break;
    }
    if (begun) {
        prow_c* open = nullptr;
        const pblock_item_t* entry = &reader.next();
        while (entry->is_int(PBLOCK_TAG_END) && reader.remaining() > 0) entry = &reader.next();
        for (; !entry->is_int(PBLOCK_TAG_END); entry = &reader.next()) {
            if (entry->kind != pblock_item_t::INTEGER) continue;
            // Only closes: with no row open it makes none, as that row
            // would hold no values.
            if (entry->is_int(PBLOCK_TAG_ROW_END)) {
                open = nullptr;
                continue;
            }
            prow_c* current = open;
            // With no open row, each value gets a new row starting at the current value count;
            // only a LABEL keeps the new row open for the values after it.
            if (!current) {
                alloc_vectors();
                auto row = std::make_unique<prow_c>(value_count(), false, "");
                rows->add(row.get());
                current = row.release();
            }
            // A LABEL on an already open row relabels it, so LABEL "a" then LABEL "b" gives one
            // row labelled b.
            if (entry->is_int(PBLOCK_TAG_LABEL)) {
                current->labelled = 1;
                const char* label = reader.next_text();
                current->label.set(label ? label : "");
                open = current;
                continue;
            }
            // The id item becomes the value's id. Name, description and type follow in that order,
            // and both value and def take the type before the attributes are read, so typed
            // arguments match it.
            auto value = std::make_unique<pvalue_c>(int32_t(entry->integer));
            values->add(value.get());
            pvalue_c* v = value.release();
            v->name = reader.next_text();
            v->description = reader.next_text();
            PDATA_TYPE type = PDATA_TYPE(reader.next_int());
            v->value.set_type(type);
            v->def.set_type(type);
            read_attributes(reader, *v);
        }
    }
    // zap trims each list to its count, as the builder test checks with a capacity of 8 for 8
    // values; reset then puts every value at its clamped default.
    if (values) values->zap();
    if (rows) rows->zap();
    reset();
}
