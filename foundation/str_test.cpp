/*
 * Tests str_c's rules: null versus one-byte empty text, printf-style formatting that replaces the
 * old text, very long results, formatting from its own text, and that copies own separate text
 * while moves hand the pointer over and leave the source null.
 */
#include "foundation/str.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

TEST(Str, EmptyResultIsAOneByteTextNotNull) {
    str_c s;
    EXPECT_EQ(s.text, nullptr);
    EXPECT_STREQ(s.c_str(), "");
    // Formatting to an empty result allocates, unlike the default state.
    s.printf("%s", "");
    ASSERT_NE(s.text, nullptr);
    EXPECT_EQ(s.text[0], '\0');
    EXPECT_EQ(s.length(), 0u);
    EXPECT_TRUE(s.empty());
}

TEST(Str, FormatsLikePrintf) {
    str_c s("%s-%03d-%.2f-%c-%%", "map", 7, 0.5, 'x');
    EXPECT_STREQ(s.c_str(), "map-007-0.50-x-%");
    // "map-007-0.50-x-%" is 16 characters; %% yields one '%'.
    EXPECT_EQ(s.length(), 16u);
    s.printf("%d", -12);  // replaces the old text
    EXPECT_STREQ(s.c_str(), "-12");
}

TEST(Str, FormatsTextsOfAnyLength) {
    // Sizes on and past 64 KiB show that no fixed scratch buffer limits the result.
    for (size_t n : {65535u, 65536u, 200000u}) {
        std::string big(n, 'q');
        str_c s("<%s>", big.c_str());
        ASSERT_EQ(s.length(), n + 2);
        EXPECT_EQ(std::string(s.c_str()), "<" + big + ">");
    }
}

TEST(Str, MayFormatFromItsOwnText) {
    str_c s("%s", "abc");
    // Both arguments point at the old text, which must outlive the formatting.
    s.printf("%s/%s", s.c_str(), s.c_str());
    EXPECT_STREQ(s.c_str(), "abc/abc");
}

TEST(Str, SetCopiesTextAsItStands) {
    str_c s;
    s.set("100% %d");
    EXPECT_STREQ(s.c_str(), "100% %d");
    s.set(nullptr);
    EXPECT_EQ(s.text, nullptr);
    s.set("");
    ASSERT_NE(s.text, nullptr);
    EXPECT_TRUE(s.empty());
}

TEST(Str, ClearEmptiesInPlace) {
    str_c s("%d", 5);
    s.clear();
    EXPECT_EQ(s.text, nullptr);
    EXPECT_TRUE(s.empty());
    s.clear();
    EXPECT_EQ(s.text, nullptr);
}

TEST(Str, CopiesOwnTheirTextAndMovesHandItOver) {
    str_c a("%s", "path/a.png");
    str_c b(a);
    EXPECT_NE(a.text, b.text);
    EXPECT_STREQ(b.c_str(), "path/a.png");
    b.set("other");
    EXPECT_STREQ(a.c_str(), "path/a.png");

    a = b;
    EXPECT_STREQ(a.c_str(), "other");
    const str_c& itself = a;
    // Self-assignment through a reference must not free the text it copies from.
    a = itself;
    EXPECT_STREQ(a.c_str(), "other");

    char* moved_text = a.text;
    str_c c(std::move(a));
    EXPECT_EQ(c.text, moved_text);
    EXPECT_EQ(a.text, nullptr);
    b = std::move(c);
    EXPECT_EQ(b.text, moved_text);
    EXPECT_EQ(c.text, nullptr);
}
