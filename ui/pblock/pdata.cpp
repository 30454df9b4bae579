/*
 * Implements the typed parameter holder. Each get and set switches on the holder's type and
 * converts through three saturating helpers, or through the short float formatter. Holders typed
 * none or custom ignore writes and read as zero or an empty text. read_whole_as is the strict
 * counterpart of the lenient parsing set_text does, and tells whether a typed text is exactly the
 * stored content.
 */
#include "ui/pblock/pdata.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The bounds are compared as floats: 2147483648.0f is exactly 2^31, and a cast of any float at or
// past it would overflow. For example, 3e9f gives INT32_MAX.
int32_t float_to_int(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return int32_t(value);
}

// strtoll gives the leading decimal integer (0 when there is none), and the result is clamped:
// "99999999999" gives INT32_MAX.
int32_t text_to_int(const char* text) {
    long long value = std::strtoll(text, nullptr, 10);
    return int32_t(value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value);
}

float text_to_float(const char* text) {
    double value = std::atof(text);
    // Converting a finite double beyond the float range is undefined, so such values become an
    // infinity of their sign.
    if (std::fabs(value) > FLT_MAX && !std::isinf(value)) return value > 0 ? INFINITY : -INFINITY;
    return float(value);
}

}  // namespace

str_c pdata_short_float(float f) {
    str_c text("%.5f", double(f));
    char* digits = text.data();
    if (!digits) return text;
    char* point = std::strchr(digits, '.');
    if (!point) return text;  // inf and nan
    char* end = point + std::strlen(point);
    while (end > point + 2 && end[-1] == '0') --end;
    *end = 0;
    return text;
}

void pdata_c::set_type(PDATA_TYPE type) {
    type_ = type >= PDATA_INT && type <= PDATA_CUSTOM ? type : PDATA_NONE;
    int_ = 0;
    float_ = 0;
    text_.clear();
    // A new text holder holds an empty text rather than none.
    if (type_ == PDATA_STRING) text_.set("");
}

int32_t pdata_c::get_int() const {
    switch (type_) {
    case PDATA_INT: return int_;
    case PDATA_FLOAT: return float_to_int(float_);
    case PDATA_STRING: return text_to_int(text_.c_str());
    default: return 0;
    }
}

float pdata_c::get_float() const {
    switch (type_) {
    case PDATA_INT: return float(int_);
    case PDATA_FLOAT: return float_;
    case PDATA_STRING: return text_to_float(text_.c_str());
    default: return 0;
    }
}

str_c pdata_c::get_text() const {
    switch (type_) {
    case PDATA_INT: return str_c("%d", int_);
    case PDATA_FLOAT: return pdata_short_float(float_);
    case PDATA_STRING: return text_;
    default: return str_c("%s", "");
    }
}

void pdata_c::set_int(int32_t value) {
    switch (type_) {
    case PDATA_INT: int_ = value; break;
    case PDATA_FLOAT: float_ = float(value); break;
    case PDATA_STRING: text_.printf("%d", value); break;
    default: break;
    }
}

void pdata_c::set_float(float value) {
    switch (type_) {
    case PDATA_INT: int_ = float_to_int(value); break;
    case PDATA_FLOAT: float_ = value; break;
    case PDATA_STRING: text_ = pdata_short_float(value); break;
    default: break;
    }
}

bool pdata_c::set_text(const char* value) {
    if (!value) value = "";
    switch (type_) {
    case PDATA_INT: int_ = text_to_int(value); break;
    case PDATA_FLOAT: float_ = text_to_float(value); break;
    case PDATA_STRING:
        // The length is checked before anything changes, so a refused text leaves the old one in
        // place.
        if (std::strlen(value) > size_t(pdata_text_max)) return false;
        text_.printf("%s", value);
        for (char* c = text_.data(); c && *c; ++c)
            if (*c == '"') *c = '_';
        break;
    default: break;
    }
    return true;
}

bool pdata_c::read_whole_as(const char* text) const {
    if (!text) text = "";
    // Only blanks may follow the number, and something must come before.
    const auto whole = [text](const char* end) {
        if (end == text) return false;
        while (std::isspace(static_cast<unsigned char>(*end))) ++end;
        return *end == 0;
    };
    char* end = nullptr;
    switch (type_) {
    case PDATA_INT: {
        errno = 0;
        const long long value = std::strtoll(text, &end, 10);
        // ERANGE catches numbers beyond long long. Numbers between the int and long long limits
        // fail the equality, since set_text stored them clamped.
        return whole(end) && errno != ERANGE && value == int_;
    }
    case PDATA_FLOAT: {
        // Too large or too small for a double: not the number it reads as.
        errno = 0;
        std::strtod(text, &end);
        if (!whole(end) || errno == ERANGE) return false;
        // The value is compared through the same conversion set_text uses, so "0.500" matches 0.5.
        // NaN needs its own test because NaN never equals itself.
        const float value = text_to_float(text);
        return value == float_ || (std::isnan(value) && std::isnan(float_));
    }
    // A text with quotes never matches, because its stored form has them replaced.
    case PDATA_STRING: return std::strcmp(text, text_.c_str()) == 0;
    default: return true;
    }
}

void pdata_c::set(const pdata_c& source) {
    // Copying from itself would print the holder's own text into its own buffer.
    if (&source == this) return;
    switch (source.type_) {
    case PDATA_INT: set_int(source.int_); break;
    case PDATA_FLOAT: set_float(source.float_); break;
    case PDATA_STRING: set_text(source.text_.c_str()); break;
    default:
        // Nothing to convert from: zero, as every conversion of "any other
        // type" gives.
        if (type_ == PDATA_STRING)
            text_.set("");
        else
            set_int(0);
        break;
    }
}
