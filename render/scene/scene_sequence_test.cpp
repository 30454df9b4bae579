/*
 * Checks lvx_sequence_c through its public members. parse turns a text into sorted, repeat-free
 * numbers, each capped at sequence_max_number, and next_number walks those numbers with the
 * cursor. A helper parses each text on a fresh sequence and copies the numbers out, so every case
 * compares plain vectors.
 */
#include "render/scene/scene_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A fresh object on every call, so no case sees the entries or cursor of another. What parse
// returns is not checked here.
std::vector<int32_t> parse(const char* text) {
    lvx_sequence_c sequence;
    sequence.parse(text);
    return {sequence.numbers.begin(), sequence.numbers.end()};
}

TEST(sequence, reads_numbers_and_ranges) {
    struct case_t {
        const char* text;
        std::vector<int32_t> numbers;
    };
    const case_t cases[] = {
        {"1,3,5-12", {1, 3, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"12-5", {12}},
        {"5-3", {5}},
        {"5 -12", {5, 12}},  // the blank ends the range
        {"3,1,3", {1, 3}},
        {"2-4-6", {2, 3, 4, 5, 6}},
        {"7--9", {7, 8, 9}},
        {"", {1}},
        {nullptr, {1}},
        {"frames", {1}},
        {"0", {0}},
    };
    for (const case_t& c : cases) EXPECT_EQ(parse(c.text), c.numbers) << (c.text ? c.text : "null");
}

TEST(sequence, huge_numbers_and_long_texts_stay_bounded) {
    // Each digit run is capped while it is read, so the long second number becomes 1000000 without
    // overflowing. The range after 999998 then adds 999999 and 1000000.
    const std::vector<int32_t> range = parse("999998-99999999999999999999999");
    EXPECT_EQ(range, (std::vector<int32_t>{999998, 999999, sequence_max_number}));

    std::string text;
    // The numbers come from 600 down to 1. Sorting the ranges lists them as 1 through 600.
    for (int i = 600; i >= 1; --i) text += std::to_string(i) + ",";
    const std::vector<int32_t> many = parse(text.c_str());
    ASSERT_EQ(many.size(), 600u);
    EXPECT_EQ(many.front(), 1);
    EXPECT_EQ(many.back(), 600);

    // Eleven hundred ranges that each span all numbers: listed one by one
    // they would make a billion entries before repeats were dropped.
    std::string ranges;
    while (ranges.size() < 10000) ranges += "0-999999-";
    // After the first "0", each "0" follows a "-" but is not above 999999, so it only restarts the
    // range at 0. Each "999999" then adds the range 1-999999 again. The merge starts every range
    // at the lowest number not yet listed, so the repeats add nothing: 0 through 999999, a million
    // entries.
    const std::vector<int32_t> whole = parse(ranges.c_str());
    ASSERT_EQ(whole.size(), size_t(sequence_max_number));
    for (size_t i = 0; i < whole.size(); ++i)
        if (whole[i] != int32_t(i)) FAIL() << "entry " << i << " is " << whole[i];
}

TEST(sequence, cursor_walks_the_entries_and_then_holds_the_last) {
    lvx_sequence_c sequence;
    sequence.parse("4,2");
    EXPECT_EQ(sequence.next_number(), 2);
    // parse sorted "4,2" into 2, 4. The third call clamps its index to the last entry, but the
    // cursor still grows to 3.
    EXPECT_EQ(sequence.next_number(), 4);
    EXPECT_EQ(sequence.next_number(), 4);
    EXPECT_EQ(sequence.cursor, 3);
    // parse puts the cursor back to 0.
    sequence.parse("9");
    EXPECT_EQ(sequence.cursor, 0);
}

}  // namespace
