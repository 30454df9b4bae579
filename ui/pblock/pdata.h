#pragma once
// A typed holder of one parameter: int, float or text. Copying between
// holders of different types converts; every text stored has its double
// quotes replaced by "_" so the quoted file form never needs escapes.

#include <cstdint>

#include "foundation/inic/inic_scanner.h"
#include "foundation/str.h"

enum PDATA_TYPE : int32_t {
    PDATA_NONE = -1,  // not typed yet: holds nothing
    PDATA_INT = 0,    // also booleans (0 or 1) and list indices
    PDATA_FLOAT = 1,
    PDATA_STRING = 2,
    PDATA_CUSTOM = 3,  // holds nothing: the content lives with a custom handler
};

// The longest text a text holder takes: the longest the file form reads
// back, so whatever a holder keeps is saved whole and loads again.
inline constexpr int32_t pdata_text_max = inic_max_value_length;

// f with "%.5f", then trailing zeros cut down to one digit after the point:
// 2 gives "2.0", 1.5 "1.5", 0.000001 "0.0".
str_c pdata_short_float(float f);

class pdata_c {
public:
    pdata_c() = default;
    pdata_c(const pdata_c&) = default;
    pdata_c& operator=(const pdata_c&) = default;
    virtual ~pdata_c() = default;

    PDATA_TYPE type() const { return type_; }
    // Drops the content and starts over with zero or an empty text; a type
    // outside PDATA_TYPE gives PDATA_NONE.
    void set_type(PDATA_TYPE type);

    // The content converted: from a float toward zero (saturating, NaN 0),
    // from a text by its leading decimal integer or its atof value, to a
    // text by "%d" or the short float text. A holder without content gives
    // 0 or an empty text.
    int32_t get_int() const;
    float get_float() const;
    str_c get_text() const;
    // The stored text of a text holder; "" for other types.
    const char* text() const { return type_ == PDATA_STRING ? text_.c_str() : ""; }

    // Store into this holder's type, converting; nothing for holders
    // without content. A text holder refuses a text longer than
    // pdata_text_max: set_text then answers false and keeps its text.
    void set_int(int32_t value);
    void set_float(float value);
    bool set_text(const char* value);
    void set(const pdata_c& source);
    // Whether text, read whole, is this content: a number of the holder's
    // type with nothing after it but blanks, or the very text. "1.50" is
    // 1.5, while "abc" is not 0 nor "12abc" 12, though set_text stores them
    // so. A holder without content takes any text.
    bool read_whole_as(const char* text) const;

private:
    PDATA_TYPE type_ = PDATA_NONE;
    int32_t int_ = 0;
    float float_ = 0;
    str_c text_;
};
