/*
 * Tests the group queries against one sample text that SetUp parses afresh for each test, with no
 * name and no trace. Each key in the sample probes one rule: repeated keys, case differences,
 * every atom kind, a key with no value, operator and comma values, a three-component value holding
 * a text, nested blocks, an if-statement and keys that are quoted texts.
 */
#include "foundation/inic/inic_group.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/inic/inic_parser.h"

namespace {

// Every block opens on the line after its key, so the one-line-end-then-brace path is always
// taken. laterDef carries a number before its block, and the if-statement holds its own width.
const char* const sample =
    "width 640\n"
    "width 800\n"
    "Height 480\n"
    "size 1.75\n"
    "neg -2.9\n"
    "label \"big\"\n"
    "type layered\n"
    "flag_half 0.5\n"
    "flag_neg -1\n"
    "flag_zero 0\n"
    "bare\n"
    "multi 3 4\n"
    "sum a+b\n"
    "huge 99999999999.0\n"
    "tuple 7,8\n"
    "pos 1,2.5,\"x\"\n"
    "full 4,5,6\n"
    "if width {\nwidth 1\n}\n"
    "\"bind a\"\n"
    "\"bind b\" 2\n"
    "materialDef\n{\ntype layered\nlayerDef\n{\n}\nlayerDef\n{\nid 2\n}\n}\n"
    "numberDef 3\n"
    "laterDef 1\n{\n}\n";

class InicGroup : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT here ends each test when the sample fails to parse, so no test reads a partly
        // built group.
        ASSERT_EQ(inic_parse(&group, nullptr, reinterpret_cast<const uint8_t*>(sample), int32_t(std::strlen(sample)),
                             nullptr),
                  0);
    }

    inic_group_c group;
};

TEST_F(InicGroup, NumbersTakeTheFirstStatementAndIgnoreCase) {
    // One row per key; each row is checked against all three number getters at once.
    struct number_case_t {
        const char* key;
        int32_t as_int;
        float as_float;
        bool as_bool;
    };
    // Defaults: -1, -1.5 and true, so an answer equal to them means "absent".
    const number_case_t cases[] = {
        {"width", 640, 640, true},   {"WIDTH", 640, 640, true},      {"height", 480, 480, true},
        {"size", 1, 1.75f, true},    {"neg", -2, -2.9f, true},       {"label", 0, 0, false},
        {"type", 0, 0, false},       {"flag_half", 0, 0.5f, false},  {"flag_neg", -1, -1, true},
        {"flag_zero", 0, 0, false},  {"bare", 0, 0, false},          {"multi", 3, 3, true},
        {"sum", 0, 0, false},        {"huge", INT32_MAX, 1e11f, true}, {"tuple", 7, 7, true},
        {"materialDef", 0, 0, false}, {"missing", -1, -1.5f, true},
    };
    // huge shows saturation: 1e11 is past int range, so get_int gives INT32_MAX while get_float
    // keeps 1e11. sum is an operator expression rather than an atom, so it reads as 0.
    for (const number_case_t& c : cases) {
        EXPECT_EQ(group.get_int(c.key, -1), c.as_int) << c.key;
        EXPECT_FLOAT_EQ(group.get_float(c.key, -1.5f), c.as_float) << c.key;
        EXPECT_EQ(group.get_bool(c.key, true), c.as_bool) << c.key;
    }
    // With a false default a missing key gives false, which shows the true for missing above came
    // from the default.
    EXPECT_FALSE(group.get_bool("missing", false));
}

// A key that is present but holds another kind, or no value at all, gives null; only an absent key
// falls back to "d".
TEST_F(InicGroup, TextsAnswerOnlyTheirOwnKind) {
    EXPECT_STREQ(group.get_string("label", "d"), "big");
    EXPECT_EQ(group.get_string("size", "d"), nullptr);
    EXPECT_EQ(group.get_string("bare", "d"), nullptr);
    EXPECT_STREQ(group.get_string("missing", "d"), "d");
    EXPECT_STREQ(group.get_identifier("type", "d"), "layered");
    EXPECT_EQ(group.get_identifier("label", "d"), nullptr);
    EXPECT_STREQ(group.get_identifier("missing", "d"), "d");
}

TEST_F(InicGroup, GetStringCopiesWithinTheGivenSize) {
    char out[8];
    // Filling the buffer with 'z' first means a missing terminator would show up as trailing
    // characters.
    std::memset(out, 'z', sizeof out);
    EXPECT_STREQ(group.get_string("label", "d", out, sizeof out), "big");
    EXPECT_STREQ(out, "big");
    char small[3] = {'z', 'z', 'z'};
    // A null default does not matter here because label exists; a size of 3 leaves room for two
    // characters and the terminator.
    group.get_string("label", nullptr, small, sizeof small);
    EXPECT_STREQ(small, "bi");
    group.get_string("missing", "default", out, sizeof out);
    EXPECT_STREQ(out, "default");
    // size holds a float, so the result is null and out receives an empty text.
    group.get_string("size", "d", out, sizeof out);
    EXPECT_STREQ(out, "");
}

TEST_F(InicGroup, Vec3TakesNumbersOfAThreeComponentValue) {
    const float def[3] = {-1, -2, -3};
    struct vec_case_t {
        const char* key;
        float expected[3];
    };
    // tuple has only two components and width only one, so both give def unchanged; pos keeps
    // def's third number where the text stands.
    const vec_case_t cases[] = {
        {"full", {4, 5, 6}},
        {"pos", {1, 2.5f, -3}},
        {"tuple", {-1, -2, -3}},
        {"width", {-1, -2, -3}},
        {"missing", {-1, -2, -3}},
    };
    for (const vec_case_t& c : cases) {
        float out[3] = {9, 9, 9};
        group.get_vec3(c.key, def, out);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], c.expected[i]) << c.key << " component " << i;
    }
}

TEST_F(InicGroup, CountsAndFetchesRecords) {
    EXPECT_EQ(group.count("width"), 2);
    // Index 1 is the second width, so it reads 800; index 2 is past the two matches and gives
    // null.
    EXPECT_EQ(group.get("width", 1)->value(0)->atom(0)->int_value, 800);
    EXPECT_EQ(group.get("width", 2), nullptr);
    // Lookup ignores ASCII case, so the lowercase key still finds materialDef.
    EXPECT_EQ(group.count("materialdef"), 1);

    const inic_group_c* material = group.get_group("materialDef", 0);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->get_identifier("type", nullptr), "layered");
    EXPECT_EQ(material->count("layerDef"), 2);
    ASSERT_NE(material->get_group("layerDef", 1), nullptr);
    EXPECT_EQ(material->get_group("layerDef", 1)->get_int("id", 0), 2);
    EXPECT_EQ(material->get_group("layerDef", 2), nullptr);

    // numberDef holds only a number, so it has no group value.
    EXPECT_EQ(group.get_group("numberDef", 0), nullptr);
    EXPECT_NE(group.get_group("laterDef", 0), nullptr);  // the group need not be the first value
    EXPECT_EQ(group.get_group("missingDef", 0), nullptr);

    // named lists what get answers for 0, 1, ... in the same order.
    for (const char* k : {"width", "WIDTH", "layerDef", "missing"}) {
        const std::vector<const inic_statement_c*> all = group.named(k);
        ASSERT_EQ(int32_t(all.size()), group.count(k)) << k;
        for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], group.get(k, int32_t(i))) << k;
    }
    const std::vector<const inic_statement_c*> layers = material->named("layerDef");
    ASSERT_EQ(layers.size(), 2u);
    // group_of on a statement from named gives the same group that get_group finds by index.
    EXPECT_EQ(inic_group_c::group_of(layers[1]), material->get_group("layerDef", 1));
    EXPECT_EQ(inic_group_c::group_of(group.get("numberDef", 0)), nullptr);
}

TEST_F(InicGroup, StringItemsAreNeverNamed) {
    EXPECT_EQ(group.count_string_items(), 2);
    // The second string item is "bind b" 2, whose first value is the atom 2.
    EXPECT_EQ(group.get_string_item(1)->value(0)->atom(0)->int_value, 2);
    EXPECT_EQ(group.get_string_item(2), nullptr);
    // A quoted-text key is never a name, even when the query spells that text.
    EXPECT_EQ(group.count("bind a"), 0);
    // The if-statement's width is not a third width statement.
    EXPECT_EQ(group.count("if"), 0);
}

TEST_F(InicGroup, ClearDeletesEveryStatement) {
    group.clear();
    EXPECT_EQ(group.statements.cnt(), 0);
    // After clearing, nothing is named width, so the default comes back.
    EXPECT_EQ(group.get_int("width", 5), 5);
}

}  // namespace
