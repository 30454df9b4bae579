/*
 * Tests pdata_c's conversions, its text rules and the strictness of read_whole_as, mostly through
 * tables of inputs and expected results. holder makes a holder of any type, including types
 * outside the enum.
 */
#include "ui/pblock/pdata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

pdata_c holder(PDATA_TYPE type) {
    pdata_c h;
    h.set_type(type);
    return h;
}

TEST(PdataShortFloat, CutsTrailingZerosDownToOneDecimal) {
    // "%.5f" keeps five decimals: 0.000001 rounds to "0.00000" and is trimmed to "0.0", and
    // 10.10001 keeps all five digits. Infinity has no point, so it is left as it is.
    const struct {
        float f;
        const char* text;
    } cases[] = {
        {1.5f, "1.5"},   {2.0f, "2.0"},     {100.0f, "100.0"},     {0.000001f, "0.0"}, {0.25f, "0.25"},
        {3.0f, "3.0"},   {-0.5f, "-0.5"},   {123.456f, "123.456"}, {0.0f, "0.0"},      {10.10001f, "10.10001"},
        {INFINITY, "inf"},
    };
    for (const auto& c : cases) EXPECT_STREQ(pdata_short_float(c.f).c_str(), c.text) << c.f;
}

TEST(Pdata, ConvertsBetweenTypes) {
    pdata_c i = holder(PDATA_INT);
    pdata_c f = holder(PDATA_FLOAT);
    pdata_c s = holder(PDATA_STRING);

    // -2.7 truncates toward zero, giving -2.
    f.set_float(-2.7f);
    i.set(f);
    EXPECT_EQ(i.get_int(), -2) << "toward zero";
    // 3e9 lies past 2^31, so the result saturates.
    f.set_float(3e9f);
    i.set(f);
    EXPECT_EQ(i.get_int(), INT32_MAX) << "saturates";
    f.set_float(NAN);
    EXPECT_EQ(f.get_int(), 0);

    i.set_int(7);
    f.set(i);
    EXPECT_EQ(f.get_float(), 7.0f);
    s.set(i);
    EXPECT_STREQ(s.text(), "7");
    f.set_float(2.0f);
    s.set(f);
    EXPECT_STREQ(s.text(), "2.0");

    // For "2.5x", strtoll stops at the point and gives 2, while atof stops at the x and gives 2.5.
    // "99999999999" clamps as an int but becomes the nearest float.
    const struct {
        const char* text;
        int32_t as_int;
        float as_float;
    } texts[] = {
        {"42abc", 42, 42.0f}, {"abc", 0, 0.0f},     {" -7", -7, -7.0f},
        {"2.5x", 2, 2.5f},    {"99999999999", INT32_MAX, 99999999999.0f}, {"", 0, 0.0f},
    };
    // Each text goes into the text holder first, and set then converts it into the other two
    // holders.
    for (const auto& t : texts) {
        s.set_text(t.text);
        i.set(s);
        f.set(s);
        EXPECT_EQ(i.get_int(), t.as_int) << t.text;
        EXPECT_EQ(f.get_float(), t.as_float) << t.text;
    }
}

TEST(Pdata, StoredTextsNeverHoldQuotes) {
    pdata_c s = holder(PDATA_STRING);
    s.set_text("say \"hi\"");
    EXPECT_STREQ(s.text(), "say _hi_");
    EXPECT_STREQ(s.get_text().c_str(), "say _hi_");
}

// A text is read whole as the content it stores only when nothing of it
// was left unread or out of range: what an edit box may keep showing.
TEST(Pdata, ATextIsReadWholeOnlyAsTheNumberItSpellsOut) {
    // "nan" passes through its own equality test, while "1e999" and "1e-999" give ERANGE. For an
    // int, "2.5" fails because strtoll stops at the point. "99999999999" fails because the stored
    // int was clamped.
    const struct {
        PDATA_TYPE type;
        const char* text;
        bool whole;
    } cases[] = {
        {PDATA_INT, "12", true},           {PDATA_INT, " -7 ", true},       {PDATA_INT, "+5", true},
        {PDATA_INT, "abc", false},         {PDATA_INT, "", false},          {PDATA_INT, "12abc", false},
        {PDATA_INT, "2.5", false},         {PDATA_INT, "99999999999", false},
        {PDATA_FLOAT, "1.50", true},       {PDATA_FLOAT, "1e3", true},      {PDATA_FLOAT, "nan", true},
        {PDATA_FLOAT, "abc", false},       {PDATA_FLOAT, "", false},        {PDATA_FLOAT, "2.5x", false},
        {PDATA_FLOAT, "1e999", false},     {PDATA_FLOAT, "1e-999", false},
        {PDATA_STRING, "plain", true},     {PDATA_STRING, "say \"hi\"", false},
        {PDATA_NONE, "anything", true},    {PDATA_CUSTOM, "anything", true},
    };
    // Each text is stored with set_text, then asked whether it reads back whole as the stored
    // content.
    for (const auto& c : cases) {
        pdata_c h = holder(c.type);
        h.set_text(c.text);
        EXPECT_EQ(h.read_whole_as(c.text), c.whole) << c.type << " " << c.text;
    }
    // A number spelt out that is not the content is not it.
    pdata_c i = holder(PDATA_INT);
    i.set_int(4);
    EXPECT_FALSE(i.read_whole_as("5"));
    pdata_c f = holder(PDATA_FLOAT);
    f.set_float(0.5f);
    EXPECT_FALSE(f.read_whole_as("0.25"));
    // Extra trailing zeros still parse to the same float.
    EXPECT_TRUE(f.read_whole_as("0.500"));
}

TEST(Pdata, HoldersWithoutContentGiveZeroAndTakeNothing) {
    // PDATA_TYPE(9) becomes PDATA_NONE in set_type, so it behaves like the other contentless
    // types.
    for (PDATA_TYPE type : {PDATA_NONE, PDATA_CUSTOM, PDATA_TYPE(9)}) {
        pdata_c h = holder(type);
        h.set_int(5);
        h.set_text("5");
        EXPECT_EQ(h.get_int(), 0);
        EXPECT_EQ(h.get_float(), 0.0f);
        EXPECT_STREQ(h.get_text().c_str(), "");
        EXPECT_STREQ(h.text(), "");

        pdata_c s = holder(PDATA_STRING);
        s.set_text("old");
        // A contentless source takes set's default branch, which empties a text or writes zero.
        s.set(h);
        EXPECT_STREQ(s.text(), "") << "converting nothing gives the empty text";
        pdata_c i = holder(PDATA_INT);
        i.set_int(3);
        i.set(h);
        EXPECT_EQ(i.get_int(), 0);
    }
    EXPECT_EQ(holder(PDATA_TYPE(9)).type(), PDATA_NONE);
}

TEST(Pdata, SetTypeStartsOver) {
    pdata_c h = holder(PDATA_STRING);
    h.set_text("x");
    // Changing the type discards the old text instead of converting it.
    h.set_type(PDATA_INT);
    EXPECT_EQ(h.get_int(), 0);
    h.set_type(PDATA_STRING);
    EXPECT_STREQ(h.text(), "");
}

}  // namespace
