#include "rt/hal/scancode.h"

#include <gtest/gtest.h>

namespace {

TEST(ScancodeToChar, FollowsTheLayoutTable) {
    struct {
        int code, plain, shift, alt;  // alt: with alt and shift both held
    } keys[] = {
        {16, 'q', 'Q', 'Q'}, {25, 'p', 'P', 'P'}, {30, 'a', 'A', 'A'}, {38, 'l', 'L', 'L'},
        {44, 'z', 'Z', 'Z'}, {50, 'm', 'M', 'M'},
        {2, '1', '!', '!'}, {3, '2', '"', '@'}, {4, '3', '#', '#'}, {5, '4', '$', '$'}, {6, '5', '%', '%'},
        {7, '6', '&', '&'}, {8, '7', '/', '/'}, {9, '8', '(', '('}, {10, '9', ')', ')'}, {11, '0', '=', '='},
        {26, '`', '^', '['}, {27, '+', '*', ']'}, {51, ',', ':', ':'}, {52, '.', ';', ';'}, {53, '-', '_', '_'},
        {1, 27, 27, 27}, {14, 8, 8, 8}, {28, 13, 13, 13}, {156, 13, 13, 13}, {57, ' ', ' ', ' '},
        {55, '*', '*', '*'}, {74, '-', '-', '-'}, {78, '+', '+', '+'}, {181, '/', '/', '/'},
        // Keypad and navigation keys give control codes, never the digits.
        {75, 1, 1, 1}, {203, 1, 1, 1}, {77, 2, 2, 2}, {205, 2, 2, 2},
        {72, 3, 3, 3}, {200, 3, 3, 3}, {80, 4, 4, 4}, {208, 4, 4, 4},
        {71, 5, 5, 5}, {199, 5, 5, 5}, {79, 6, 6, 6}, {207, 6, 6, 6},
        {83, 7, 7, 7}, {211, 7, 7, 7},
    };
    for (const auto& k : keys) {
        EXPECT_EQ(scancode_to_char(k.code, false, false), k.plain) << k.code;
        EXPECT_EQ(scancode_to_char(k.code, true, false), k.shift) << k.code;
        EXPECT_EQ(scancode_to_char(k.code, true, true), k.alt) << k.code;
    }
    // Alt alone: the alt character where there is one, else the plain one.
    EXPECT_EQ(scancode_to_char(3, false, true), '@');
    EXPECT_EQ(scancode_to_char(16, false, true), 'q');
}

TEST(ScancodeToChar, KeysWithoutACharacterGiveZero) {
    int listed = 0;
    for (int code = 0; code < 256; ++code) listed += scancode_to_char(code, false, false) != 0;
    EXPECT_EQ(listed, 26 + 10 + 5 + 9 + 14);  // letters, digits, punctuation, fixed keys, 7 keypad and 7 arrow keys
    for (int code : {0, 12, 13, 15, 39, 40, 41, 43, 86, 255, 256, -1}) {
        EXPECT_EQ(scancode_to_char(code, false, false), 0) << code;
        EXPECT_EQ(scancode_to_char(code, true, true), 0) << code;
    }
}

}  // namespace
