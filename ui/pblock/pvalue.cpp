/*
 * Implements one parameter of a block: deep copying, reset to a clamped default, change
 * notification, list texts, clamped reads, and the default test that decides whether a value is
 * saved. The min, max and step holders are optional and copied separately. Custom data is owned
 * through its handler, which clones it on copy and deletes it on destruction.
 */
#include "ui/pblock/pvalue.h"

#include <cmath>
#include <cstring>

#include "ui/pblock/pblock.h"
#include "ui/pblock/pchange.h"
#include "ui/pblock/pcustom.h"
#include "ui/pblock/pnotifier.h"

namespace {

// A null holder stays null, and any other gets its own copy.
std::unique_ptr<pdata_c> copy_holder(const std::unique_ptr<pdata_c>& source) {
    return source ? std::make_unique<pdata_c>(*source) : nullptr;
}

}  // namespace

pvalue_c::pvalue_c(int32_t id) : id(id) {}

pvalue_c::pvalue_c(const pvalue_c& source)
    : id(source.id),
      name(source.name),
      units(source.units),
      description(source.description),
      value(source.value),
      def(source.def),
      min(copy_holder(source.min)),
      max(copy_holder(source.max)),
      step(copy_holder(source.step)),
      listener(source.listener),
      custom(source.custom),
      custom_data(source.custom ? source.custom->clone_value(source.custom_data) : nullptr),
      width(source.width),
      link(source.link),
      mask(source.mask),
      ctrl(source.ctrl),
      companion(source.companion),
      ctrl_id(source.ctrl_id),
      companion_id(source.companion_id),
      explorer(source.explorer),
      caption(source.caption),
      list_texts(source.list_texts) {}

pvalue_c::~pvalue_c() {
    if (custom) custom->delete_value(custom_data);
}

void pvalue_c::reset() {
    value.set(def);
    // A range needs both min and max, and only ints and floats are clamped. For example, a default
    // of 5 with range 0..3 resets to 3.
    if (!has_range()) return;
    if (value.type() == PDATA_INT) {
        if (value.get_int() < min->get_int())
            value.set_int(min->get_int());
        else if (value.get_int() > max->get_int())
            value.set_int(max->get_int());
    } else if (value.type() == PDATA_FLOAT) {
        if (value.get_float() < min->get_float())
            value.set_float(min->get_float());
        else if (value.get_float() > max->get_float())
            value.set_float(max->get_float());
    }
}

void pvalue_c::notify_changed(pblock_c* block) {
    // The listener and link come first, then the process hook.
    notify_listener(block);
    pchange_report();
}

void pvalue_c::notify_listener(pblock_c* block) {
    if (listener) listener->notify(block, id);
    // The linked value is changed only when there is a block and its value lookup finds something
    // at that position.
    if (link >= 0 && block) {
        if (pvalue_c* linked = block->value(link)) {
            linked->value.set_int(1);
            block->refresh_control(link);
        }
    }
}

// A negative or zero n gives an empty list.
void pvalue_c::alloc_combo_entries(int32_t n) { list_texts.assign(size_t(n > 0 ? n : 0), nullptr); }

void pvalue_c::set_combo_entry(int32_t i, const char* text) {
    // An index outside the list is ignored.
    if (i >= 0 && i < combo_count()) list_texts[size_t(i)] = text;
}

int32_t pvalue_c::limited_int() const {
    int32_t v = value.get_int();
    if (has_range()) {
        if (v < min->get_int())
            v = min->get_int();
        else if (v > max->get_int())
            v = max->get_int();
    }
    // Clamping to the entries follows the range clamp: with 3 entries, 7 gives 2 and -1 gives 0.
    // This applies only when the list is not empty.
    if (ctrl == PBLOCK_CTRL_COMBO && combo_count() > 0) {
        if (v < 0) v = 0;
        if (v >= combo_count()) v = combo_count() - 1;
    }
    return v;
}

float pvalue_c::limited_float() const {
    float v = value.get_float();
    if (!has_range()) return v;
    // Every comparison with NaN is false, so NaN is sent to min explicitly instead of passing
    // through unclamped.
    if (std::isnan(v) || v < min->get_float()) return min->get_float();
    if (v > max->get_float()) return max->get_float();
    return v;
}

bool pvalue_c::is_default() const {
    switch (value.type()) {
    case PDATA_INT: return value.get_int() == def.get_int();
    case PDATA_FLOAT: return value.get_float() == def.get_float();
    // The default is compared in its text form, whatever type it has.
    case PDATA_STRING: return std::strcmp(value.text(), def.get_text().c_str()) == 0;
    default: return true;
    }
}

bool pvalue_c::writes(bool force) const {
    // Custom values are written regardless of force or default, because their content lives with
    // the handler.
    if (custom) return true;
    PDATA_TYPE type = value.type();
    if (type != PDATA_INT && type != PDATA_FLOAT && type != PDATA_STRING) return false;
    return force || !is_default();
}
