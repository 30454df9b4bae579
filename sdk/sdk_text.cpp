/*
 * Copies texts into caller buffers, cut to fit, and gives a block's parameter value as such text.
 */
#include "sdk/sdk_text.h"

#include <cstring>

#include "ui/pblock/pblock.h"

bool sdk_copy_text(const char* text, char* out, int size) {
    if (!out || size < 1) return false;
    const size_t length = text ? std::strlen(text) : 0;
    // A 10-character text with size 4 copies 3 characters, ends at out[3] and returns false.
    const size_t copied = length < size_t(size) ? length : size_t(size) - 1;
    if (copied) std::memcpy(out, text, copied);
    out[copied] = 0;
    return copied == length;
}

bool sdk_copy_value_text(const pblock_c& block, int32_t i, char* out, int size) {
    const pvalue_c* value = block.value(i);
    // A missing value copies as empty text and returns true.
    return sdk_copy_text(value ? value->value.get_text().c_str() : "", out, size);
}
