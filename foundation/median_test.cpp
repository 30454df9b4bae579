/*
 * Tests median_select against sorting and std::nth_element. Each test runs the selection and
 * checks that the returned index is (count - 1) / 2. expect_selected then confirms that the chosen
 * value matches the sorted original, that the elements around it are partitioned, and that no
 * element was lost or duplicated. The last test moves 1000-byte structs to check that elements
 * travel whole.
 */
#include "foundation/median.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

int compare_int(const void* a, const void* b) {
    const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    // Yields -1, 0 or 1 without subtracting, so extreme values cannot overflow: x=3, y=5 gives 0 -
    // 1 = -1.
    return (x > y) - (x < y);
}

// Checks that values[median] is in sorted position for the original values.
void expect_selected(std::vector<int> original, const std::vector<int>& values, int median) {
    std::sort(original.begin(), original.end());
    // The lower middle is chosen for even counts: 2 elements give index 0, 5 give 2.
    ASSERT_EQ(median, (int(values.size()) - 1) / 2);
    EXPECT_EQ(values[median], original[median]);
    for (int i = 0; i < median; ++i) EXPECT_LE(values[i], values[median]);
    for (size_t i = median + 1; i < values.size(); ++i) EXPECT_GE(values[i], values[median]);
    std::vector<int> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    // Comparing sorted copies catches elements that a partial swap overwrote or copied twice.
    EXPECT_EQ(sorted, original) << "elements lost or duplicated";
}

TEST(MedianSelect, FiveElements) {
    std::vector<int> v = {5, 1, 4, 2, 3};
    const int m = median_select(v.data(), 5, sizeof(int), compare_int);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(v[2], 3);
    expect_selected({5, 1, 4, 2, 3}, v, m);
}

TEST(MedianSelect, SmallCounts) {
    EXPECT_EQ(median_select(nullptr, 0, sizeof(int), compare_int), 0);
    std::vector<int> one = {7};
    EXPECT_EQ(median_select(one.data(), 1, sizeof(int), compare_int), 0);
    EXPECT_EQ(one[0], 7);
    std::vector<int> two = {9, 4};
    EXPECT_EQ(median_select(two.data(), 2, sizeof(int), compare_int), 0);
    // With two elements the smaller one must land at index 0, so the pair ends up ordered.
    EXPECT_EQ(two, (std::vector<int>{4, 9}));
}

TEST(MedianSelect, AgreesWithNthElementOnRandomArrays) {
    std::mt19937 rng(1234);
    for (int count = 1; count <= 200; ++count) {
        // Narrow value ranges on some arrays to get many duplicates.
        std::uniform_int_distribution<int> value(0, count % 3 == 0 ? 3 : 1000);
        std::vector<int> v(count);
        for (int& x : v) x = value(rng);
        const std::vector<int> original = v;
        const int m = median_select(v.data(), count, sizeof(int), compare_int);
        std::vector<int> expected = original;
        std::nth_element(expected.begin(), expected.begin() + m, expected.end());
        EXPECT_EQ(v[m], expected[m]) << "count " << count;
        expect_selected(original, v, m);
    }
}

struct big_t {
    int key;
    char payload[1000];  // larger than the swap buffer, and not a multiple of it
};

int compare_big(const void* a, const void* b) {
    return compare_int(&static_cast<const big_t*>(a)->key, &static_cast<const big_t*>(b)->key);
}

TEST(MedianSelect, MovesLargeElementsWhole) {
    const int keys[] = {8, 3, 9, 1, 7, 2, 6};
    std::vector<big_t> v(7);
    for (int i = 0; i < 7; ++i) {
        v[i].key = keys[i];
        // Filling each payload with its own key's byte lets the loop below spot any element whose
        // bytes were mixed with another's.
        std::memset(v[i].payload, keys[i], sizeof v[i].payload);
    }
    const int m = median_select(v.data(), 7, sizeof(big_t), compare_big);
    // The sorted keys 1 2 3 6 7 8 9 put 6 at index (7 - 1) / 2 = 3.
    EXPECT_EQ(m, 3);
    EXPECT_EQ(v[3].key, 6);
    for (const big_t& e : v)
        for (char c : e.payload) ASSERT_EQ(c, char(e.key));
}

}  // namespace
