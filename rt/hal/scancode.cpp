#include "rt/hal/scancode.h"

namespace {

struct key_chars_t {
    uint8_t code;
    char plain, shift, alt;  // alt 0: the key ignores alt
};

constexpr key_chars_t keys[] = {
    // The number row.
    {2, '1', '!', 0}, {3, '2', '"', '@'}, {4, '3', '#', '#'}, {5, '4', '$', 0}, {6, '5', '%', 0},
    {7, '6', '&', 0}, {8, '7', '/', 0}, {9, '8', '(', 0}, {10, '9', ')', 0}, {11, '0', '=', 0},
    // Punctuation.
    {26, '`', '^', '['}, {27, '+', '*', ']'}, {51, ',', ':', 0}, {52, '.', ';', 0}, {53, '-', '_', 0},
    // Keys that are the same in every state.
    {1, 27, 27, 27}, {14, 8, 8, 8}, {28, 13, 13, 13}, {156, 13, 13, 13}, {57, ' ', ' ', ' '},
    {55, '*', '*', '*'}, {74, '-', '-', '-'}, {78, '+', '+', '+'}, {181, '/', '/', '/'},
    // Keypad and navigation keys: the control codes 1 to 7 (left, right, up,
    // down, home, end, delete), not the digit characters.
    {75, 1, 1, 1}, {203, 1, 1, 1}, {77, 2, 2, 2}, {205, 2, 2, 2},
    {72, 3, 3, 3}, {200, 3, 3, 3}, {80, 4, 4, 4}, {208, 4, 4, 4},
    {71, 5, 5, 5}, {199, 5, 5, 5}, {79, 6, 6, 6}, {207, 6, 6, 6},
    {83, 7, 7, 7}, {211, 7, 7, 7},
};

// The letter rows, as DIK codes run along them.
struct letter_row_t {
    int32_t first;
    const char* letters;
};

constexpr letter_row_t letter_rows[] = {{16, "qwertyuiop"}, {30, "asdfghjkl"}, {44, "zxcvbnm"}};

}  // namespace

int32_t scancode_to_char(int32_t code, bool shift, bool alt) {
    for (const letter_row_t& row : letter_rows) {
        int32_t i = code - row.first;
        for (int32_t k = 0; row.letters[k]; ++k) {
            if (k == i) return shift ? row.letters[k] - 'a' + 'A' : row.letters[k];
        }
    }
    for (const key_chars_t& key : keys) {
        if (key.code != code) continue;
        if (alt && key.alt) return key.alt;
        return shift ? key.shift : key.plain;
    }
    return 0;
}
