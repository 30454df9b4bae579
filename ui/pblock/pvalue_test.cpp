/*
 * Checks pvalue_c on its own: the defaults of a fresh value, reset taking the default and clamping
 * it into min..max, limited reads that clamp without touching the stored content, combo entry
 * storage, and deep copies. The helper ranged builds values whose min and max are both set, which
 * is what lets reset and the limited reads clamp.
 */
#include "ui/pblock/pvalue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "ui/pblock/pblock_testing.h"

namespace {

// A value of the type with a range, as the builder makes it.
std::unique_ptr<pvalue_c> ranged(PDATA_TYPE type, float lo, float hi) {
    // The bounds are always written through set_float, whatever the type, since every case below
    // gives them as floats.
    auto v = std::make_unique<pvalue_c>(0);
    v->value.set_type(type);
    v->def.set_type(type);
    v->min = std::make_unique<pdata_c>();
    v->min->set_type(type);
    v->min->set_float(lo);
    v->max = std::make_unique<pdata_c>();
    v->max->set_type(type);
    v->max->set_float(hi);
    return v;
}

TEST(Pvalue, ConstructsEmpty) {
    pvalue_c v(7);
    EXPECT_EQ(v.id, 7);
    EXPECT_EQ(v.value.type(), PDATA_NONE);
    EXPECT_EQ(v.link, -1);
    EXPECT_EQ(v.ctrl_id, -1);
    EXPECT_EQ(v.companion_id, -1);
    EXPECT_EQ(v.width, 0);
    EXPECT_EQ(v.combo_count(), 0);
    EXPECT_FALSE(v.has_range());
}

TEST(Pvalue, ResetClampsDefaultIntoRange) {
    const struct {
        PDATA_TYPE type;
        float def;
        float expected;
    } cases[] = {
        {PDATA_INT, 0, 1},      {PDATA_INT, 5000, 1000},  {PDATA_INT, 20, 20},
        {PDATA_FLOAT, 0.5f, 1}, {PDATA_FLOAT, 1e6f, 1000}, {PDATA_FLOAT, 2.5f, 2.5f},
    };
    for (const auto& c : cases) {
        auto v = ranged(c.type, 1, 1000);
        v->def.set_float(c.def);
        // The value is set to -3 first so that a 20 or 2.5 result can only come from def. Clamping
        // the old -3 would give 1.
        v->value.set_float(-3);
        v->reset();
        EXPECT_EQ(v->value.get_float(), c.expected) << c.type << " " << c.def;
    }
    auto text = ranged(PDATA_STRING, 1, 3);
    text->def.set_text("9");
    text->reset();
    EXPECT_STREQ(text->value.text(), "9") << "texts are never clamped";
}

TEST(Pvalue, LimitedReadsStayInsideRangeAndEntries) {
    auto v = ranged(PDATA_INT, 32, 4096);
    // Each pair is {stored, read}: 100000 reads as 4096 and -5 as 32, both clamped to 32..4096,
    // while the stored number stays unchanged.
    const int32_t sizes[][2] = {{100000, 4096}, {-5, 32}, {512, 512}};
    for (const auto& s : sizes) {
        v->value.set_int(s[0]);
        EXPECT_EQ(v->limited_int(), s[1]);
        EXPECT_EQ(v->value.get_int(), s[0]) << "the stored content stays as loaded";
    }

    // This combo has no range, so limited_int clamps to the entry indices 0..2 instead: 7 reads as
    // 2 and -1 as 0.
    pvalue_c combo(0);
    combo.value.set_type(PDATA_INT);
    combo.ctrl = PBLOCK_CTRL_COMBO;
    combo.alloc_combo_entries(3);
    const int32_t indices[][2] = {{7, 2}, {-1, 0}, {1, 1}};
    for (const auto& s : indices) {
        combo.value.set_int(s[0]);
        EXPECT_EQ(combo.limited_int(), s[1]);
    }

    auto f = ranged(PDATA_FLOAT, 0.01f, 2500);
    // NaN fails every comparison, so it has to be caught on its own; it reads as the minimum,
    // 0.01.
    f->value.set_float(NAN);
    EXPECT_EQ(f->limited_float(), 0.01f);
    f->value.set_float(1e9f);
    EXPECT_EQ(f->limited_float(), 2500.0f);
}

// set_combo_entry keeps the pointer it is given, not a copy, so the comparison below is between
// pointers. Positions outside 0..count-1 are dropped, and an entry never set stays null.
TEST(Pvalue, ComboEntriesKeepPointersAndIgnoreBadPositions) {
    pvalue_c v(0);
    const char* first = "first";
    v.alloc_combo_entries(2);
    v.set_combo_entry(0, first);
    v.set_combo_entry(2, "outside");
    v.set_combo_entry(-1, "outside");
    ASSERT_EQ(v.combo_count(), 2);
    EXPECT_EQ(v.list_texts[0], first);
    EXPECT_EQ(v.list_texts[1], nullptr);
    v.alloc_combo_entries(0);
    EXPECT_EQ(v.combo_count(), 0);
}

TEST(Pvalue, CopyIsDeep) {
    // The live counter is zeroed so that it counts only the custom data made inside this scope:
    // one for the source and one for the copy.
    test_custom_c::live = 0;
    {
        auto source = ranged(PDATA_STRING, 0, 0);
        source->value.set_text("content");
        source->name = "Name";
        source->custom = &test_custom;
        source->custom_data = test_custom.new_value(5);
        source->alloc_combo_entries(1);
        source->set_combo_entry(0, "entry");

        pvalue_c copy(*source);
        EXPECT_EQ(test_custom_c::live, 2);
        EXPECT_NE(copy.custom_data, source->custom_data);
        EXPECT_EQ(static_cast<test_level_t*>(copy.custom_data)->level, 5);
        EXPECT_NE(copy.min.get(), source->min.get());
        // Name and entry texts are shared as pointers, while the bounds, the custom data and the
        // value content are duplicated.
        EXPECT_EQ(copy.name, source->name) << "definition texts are shared";
        EXPECT_EQ(copy.list_texts[0], source->list_texts[0]);
        source->value.set_text("changed");
        EXPECT_STREQ(copy.value.text(), "content");
    }
    EXPECT_EQ(test_custom_c::live, 0) << "both destructors free their custom data";
}

}  // namespace
