/*
 * Tests the byte-copying list and stack and the unique_str_c name table. They cover where each
 * node's data sits behind its header, relinking after removal at every position, reuse after clear
 * and init, last-in-first-out pops, and name lookup with and without case folding.
 */
#include "foundation/list.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/unique_str.h"

namespace {

std::vector<int> forward(const list_c& list) {
    std::vector<int> out;
    for (list_node_t* n = list.first; n; n = n->next) out.push_back(*static_cast<int*>(n->data));
    return out;
}

// Inserting at the front rebuilds forward order from the prev links, so comparing the result with
// forward checks that both link directions agree.
std::vector<int> backward(const list_c& list) {
    std::vector<int> out;
    for (list_node_t* n = list.last; n; n = n->prev) out.insert(out.begin(), *static_cast<int*>(n->data));
    return out;
}

void fill(list_c& list, std::initializer_list<int> values) {
    // add copies the bytes at once, so passing the loop variable's address is fine.
    for (int v : values) list.add(&v);
}

}  // namespace

TEST(List, AddCopiesElementsBehindTheNodeHeader) {
    list_c list(sizeof(int));
    int value = 7;
    list.add(&value);
    value = 8;  // the list holds its own copy
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.first, list.last);
    // list.first + 1 is the first byte past the header; the data must start within one alignment
    // step of it.
    auto* header_end = reinterpret_cast<char*>(list.first + 1);
    auto* data = static_cast<char*>(list.first->data);
    EXPECT_GE(data, header_end);
    EXPECT_LT(data, header_end + alignof(std::max_align_t));
    EXPECT_EQ(*static_cast<int*>(list.first->data), 7);
}

// A 16-byte aligned type must still land on its own alignment.
TEST(List, ElementsOfWideAlignmentStayAligned) {
    struct alignas(16) wide_t {
        double v[2];
    };
    list_c list(sizeof(wide_t));
    wide_t w{{1.0, 2.0}};
    list.add(&w);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list.first->data) % alignof(wide_t), 0u);
    EXPECT_EQ(static_cast<wide_t*>(list.first->data)->v[1], 2.0);
}

TEST(List, NodeAtWalksFromTheFirst) {
    list_c list(sizeof(int));
    fill(list, {10, 20, 30});
    EXPECT_EQ(*static_cast<int*>(list.node_at(0)->data), 10);
    EXPECT_EQ(*static_cast<int*>(list.node_at(2)->data), 30);
    EXPECT_EQ(list.node_at(3), nullptr);
    EXPECT_EQ(list.node_at(-1), nullptr);
}

// Removing the head, a middle node or the tail of [1, 2, 3] must leave both link chains
// consistent, with first->prev and last->next null.
TEST(List, RemoveRelinksNeighboursAtEveryPosition) {
    struct case_t {
        int position;
        std::vector<int> left;
    };
    for (const case_t& c : {case_t{0, {2, 3}}, case_t{1, {1, 3}}, case_t{2, {1, 2}}}) {
        SCOPED_TRACE(c.position);
        list_c list(sizeof(int));
        fill(list, {1, 2, 3});
        list.remove(list.node_at(c.position));
        EXPECT_EQ(list.count, 2);
        EXPECT_EQ(forward(list), c.left);
        EXPECT_EQ(backward(list), c.left);
        EXPECT_EQ(list.first->prev, nullptr);
        EXPECT_EQ(list.last->next, nullptr);
    }
}

TEST(List, RemovingTheOnlyNodeEmptiesTheList) {
    list_c list(sizeof(int));
    fill(list, {5});
    list.remove(list.first);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    // Adding after the list was emptied checks that first and last were reset rather than left
    // dangling.
    fill(list, {6});
    EXPECT_EQ(forward(list), std::vector<int>{6});
}

TEST(List, ClearKeepsTheElementSize) {
    list_c list(sizeof(int));
    fill(list, {1, 2, 3});
    list.clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.element_size, int32_t(sizeof(int)));
    fill(list, {4});
    EXPECT_EQ(forward(list), std::vector<int>{4});
}

TEST(List, InitSetsTheSizeOfADefaultList) {
    list_c list;
    EXPECT_EQ(list.element_size, 0);
    list.init(sizeof(int));
    fill(list, {1, 2});
    // Re-initialising frees the old nodes (the leak checker would see them).
    list.init(sizeof(double));
    EXPECT_EQ(list.count, 0);
    double d = 2.5;
    list.add(&d);
    EXPECT_EQ(*static_cast<double*>(list.first->data), 2.5);
}

// pop takes from last, so the values come back in the opposite order to the one add stored them
// in.
TEST(Stack, PopReturnsElementsInReverseOrder) {
    stack_c stack(sizeof(int));
    fill(stack, {1, 2, 3});
    std::vector<int> popped;
    int out = 0;
    while (stack.pop(&out)) popped.push_back(out);
    EXPECT_EQ(popped, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(stack.count, 0);
    EXPECT_EQ(stack.last, nullptr);
}

TEST(Stack, PopOnEmptyLeavesTheBufferAlone) {
    stack_c stack(sizeof(int));
    int out = 42;
    EXPECT_FALSE(stack.pop(&out));
    EXPECT_EQ(out, 42);
}

// The default table folds ASCII letter case when comparing names, and the one built with true
// compares exactly. Prefixes never match in either direction, and the empty name is found like any
// other.
TEST(UniqueStr, FindsNamesByCaseRule) {
    struct case_t {
        const char* stored;
        const char* query;
        bool found_folded;
        bool found_exact;
    };
    const case_t cases[] = {
        {"Wood.PNG", "Wood.PNG", true, true},   {"Wood.PNG", "wood.png", true, false},
        {"maps/A_1", "MAPS/a_1", true, false},  {"wood", "woods", false, false},
        {"woods", "wood", false, false},        {"", "", true, true},
        {"\xC4pfel", "\xE4pfel", false, false},  // only ASCII letters fold
        {"[x]", "{X}", false, false},           // '[' and '{' differ by case bit, yet are no letters
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " / " << c.query);
        unique_str_c folded;
        unique_str_c exact(true);
        folded.add(c.stored, 1);
        exact.add(c.stored, 1);
        EXPECT_EQ(folded.find(c.query) != nullptr, c.found_folded);
        EXPECT_EQ(exact.find(c.query) != nullptr, c.found_exact);
    }
}

// A second add of a name that is equal under folding is ignored: count stays at 2, and the first
// value and spelling remain.
TEST(UniqueStr, NamesDifferingInCaseAreOneAndKeepTheFirstValue) {
    unique_str_c names;
    names.add("Bark.jpg", 100);
    names.add("BARK.JPG", 200);
    names.add("leaf.jpg", 300);
    ASSERT_EQ(names.count, 2);
    unique_str_t* bark = names.find("bark.jpg");
    ASSERT_NE(bark, nullptr);
    EXPECT_EQ(bark->value, 100);
    EXPECT_STREQ(bark->name->c_str(), "Bark.jpg");
    EXPECT_EQ(names.find("leaf.JPG")->value, 300);
    EXPECT_EQ(names.find("stone.jpg"), nullptr);
}

TEST(UniqueStr, ExactCaseKeepsBothSpellings) {
    unique_str_c names(true);
    names.add("Bark.jpg", 1);
    names.add("bark.jpg", 2);
    EXPECT_EQ(names.count, 2);
    // The two spellings are separate entries, so the lower-case query gets its own value.
    EXPECT_EQ(names.find("bark.jpg")->value, 2);
}

// Overwriting the caller's buffer after add must not change what is stored, and a percent sign is
// kept literally.
TEST(UniqueStr, OwnsCopiesOfTheNames) {
    unique_str_c names;
    char buffer[] = "first%d";
    names.add(buffer, 0);
    std::strcpy(buffer, "other");
    EXPECT_NE(names.find("FIRST%d"), nullptr);  // stored as given, not formatted
    // Clearing deletes the names and allows a fresh start.
    names.clear();
    EXPECT_EQ(names.count, 0);
    names.add("first%d", 5);
    EXPECT_EQ(names.find("first%d")->value, 5);
}
