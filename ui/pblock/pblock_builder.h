#pragma once
// The definition language of parameter blocks: a flat list of items given
// to pblock_c::create. Items before PBLOCK_TAG_BEGIN are skipped. Then each
// entry is a PBLOCK_TAG_LABEL with its text, a PBLOCK_TAG_ROW_END, or a value:
// id, name, description, PDATA_TYPE, attribute tags with their arguments,
// PBLOCK_TAG_END. A PBLOCK_TAG_END in place of an id ends the list.
//
// A value outside a LABEL ... ROW_END pair sits alone on its row. Range,
// step and default arguments are in the value's type (custom values take
// none). PBLOCK_TAG_CTRL takes the kind and a control id, then:
//   combo: the entry count and that many texts;
//   slider, spinner, folder pick: companion kind and companion id;
//   open or save pick: companion kind, companion id, pexplorer_c*, caption.
//
// Items are typed, so a number is read as whatever the grammar expects
// there (an int where a float is due is converted), and a list that ends
// early ends the definition instead of reading past it.

#include <cstddef>
#include <cstdint>
#include <type_traits>

class pcustom_c;
class pexplorer_c;
class pnotifier_c;

enum PBLOCK_TAG : int32_t {
    PBLOCK_TAG_END = -1,
    PBLOCK_TAG_BEGIN = -2,
    PBLOCK_TAG_RANGE = -3,     // min, max
    PBLOCK_TAG_STEP = -4,      // step
    PBLOCK_TAG_DEFAULT = -5,   // default
    PBLOCK_TAG_LISTENER = -6,  // pnotifier_c*
    PBLOCK_TAG_CTRL = -7,      // kind, control id, data of the kind
    PBLOCK_TAG_CUSTOM = -8,    // pcustom_c*, argument of its new_value
    PBLOCK_TAG_UNITS = -9,     // text
    PBLOCK_TAG_WIDTH = -10,    // pixels
    PBLOCK_TAG_LINK = -11,     // position of the value to turn on
    PBLOCK_TAG_MASK = -12,     // bits
    PBLOCK_TAG_LABEL = -13,    // text: labels the current row, keeps it open
    PBLOCK_TAG_ROW_END = -14,  // closes the open row
};

struct pblock_item_t {
    enum kind_e { INTEGER, REAL, TEXT, WIDE_TEXT, LISTENER, CUSTOM, EXPLORER, NULL_POINTER };

    template <class T>
        requires(std::is_integral_v<T> || std::is_enum_v<T>)
    pblock_item_t(T v) : kind(INTEGER), integer(int64_t(v)) {}
    pblock_item_t(double v) : kind(REAL), real(v) {}
    pblock_item_t(const char* v) : kind(TEXT), text(v) {}
    pblock_item_t(const wchar_t* v) : kind(WIDE_TEXT), wide_text(v) {}
    pblock_item_t(pnotifier_c* v) : kind(LISTENER), listener(v) {}
    pblock_item_t(const pcustom_c* v) : kind(CUSTOM), custom(v) {}
    pblock_item_t(const pexplorer_c* v) : kind(EXPLORER), explorer(v) {}
    pblock_item_t(std::nullptr_t) : kind(NULL_POINTER) {}

    bool is_int(int64_t v) const { return kind == INTEGER && integer == v; }

    kind_e kind;
    int64_t integer = 0;
    double real = 0;
    const char* text = nullptr;
    const wchar_t* wide_text = nullptr;
    pnotifier_c* listener = nullptr;
    const pcustom_c* custom = nullptr;
    const pexplorer_c* explorer = nullptr;
};
