/*
 * Checks vector_c and tvector_c. The tests cover the starting capacity and linear growth by the
 * grow step, byte sizes, byte-wise uniqueness, remove, zap and resize, adding an element taken
 * from the vector's own storage, add_empty, get and set, independent copies and self-clone, large
 * storage, and the empty state before create and after destroy.
 */
#include "foundation/vector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies the elements into a std::vector so whole contents compare in one expectation.
std::vector<int> contents(const tvector_c<int>& v) { return std::vector<int>(v.begin(), v.end()); }

tvector_c<int> make(int32_t grow_step, std::initializer_list<int> values) {
    tvector_c<int> v(grow_step);
    for (int x : values) v.add(x);
    return v;
}

}  // namespace

TEST(Vector, CapacityStartsAtTheGrowStepButAtLeastOne) {
    struct case_t {
        int32_t step;
        int32_t capacity;
    };
    // A step of -3 or 0 is clamped to 1, and a step of 16 is kept.
    for (const case_t& c : {case_t{-3, 1}, case_t{0, 1}, case_t{1, 1}, case_t{16, 16}}) {
        SCOPED_TRACE(c.step);
        vector_c v(sizeof(int), c.step);
        EXPECT_EQ(v.capacity(), c.capacity);
        // grow_step() reports the clamped step, not the one asked for.
        EXPECT_EQ(v.grow_step(), c.capacity);
        EXPECT_EQ(v.cnt(), 0);
        EXPECT_NE(v.buf(), nullptr);
    }
}

TEST(Vector, GrowsLinearlyByOneStep) {
    struct case_t {
        int32_t step;
        std::vector<int32_t> capacity_after_each_add;
    };
    const case_t cases[] = {
        {0, {1, 2, 3, 4, 5, 6}},
        {1, {1, 2, 3, 4, 5, 6}},
        {3, {3, 3, 3, 6, 6, 6, 9}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.step);
        tvector_c<int> v(c.step);
        for (size_t i = 0; i < c.capacity_after_each_add.size(); ++i) {
            EXPECT_EQ(v.add(int(i) * 10), int(i));
            EXPECT_EQ(v.capacity(), c.capacity_after_each_add[i]);
        }
        // Growing must keep every element already stored.
        for (int32_t i = 0; i < v.cnt(); ++i) EXPECT_EQ(v[i], i * 10);
    }
}

TEST(Vector, SizeCountsBytesInUse) {
    struct rec_t {
        char bytes[12];
    };
    tvector_c<rec_t> v(4);
    v.add(rec_t{});
    v.add(rec_t{});
    // Two 12-byte records occupy 24 bytes.
    EXPECT_EQ(v.size(), 24u);
    EXPECT_EQ(v.element_size(), 12);
}

TEST(Vector, AddUniqueComparesWholeElementsByteForByte) {
    tvector_c<int> v(2);
    EXPECT_TRUE(v.add_unique(5));
    EXPECT_TRUE(v.add_unique(6));
    EXPECT_FALSE(v.add_unique(5));
    EXPECT_FALSE(v.add_unique(6));
    EXPECT_EQ(contents(v), (std::vector<int>{5, 6}));
}

TEST(Vector, AddUniqueSeesPaddingBytes) {
    struct padded_t {
        char c;
        int i;
    };
    // This confirms padding exists, or the test would prove nothing.
    static_assert(sizeof(padded_t) > sizeof(char) + sizeof(int));
    padded_t a, b;
    std::memset(&a, 0, sizeof a);
    // a and b differ only in their padding, zeros against 0xFF, so both are added.
    std::memset(&b, 0xFF, sizeof b);
    a.c = b.c = 'x';
    a.i = b.i = 1;
    vector_c v(sizeof(padded_t), 4);
    EXPECT_TRUE(v.add_unique(&a));
    EXPECT_TRUE(v.add_unique(&b));
    EXPECT_FALSE(v.add_unique(&a));
    EXPECT_EQ(v.cnt(), 2);
}

TEST(Vector, RemoveShiftsLaterElementsDown) {
    struct case_t {
        int32_t index;
        std::vector<int> left;
    };
    const case_t cases[] = {
        {0, {2, 3, 4}},    {1, {1, 3, 4}},    {3, {1, 2, 3}},  // the last index only shrinks the count
        {4, {1, 2, 3, 4}}, {9, {1, 2, 3, 4}}, {-1, {1, 2, 3, 4}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.index);
        tvector_c<int> v = make(8, {1, 2, 3, 4});
        v.remove(c.index);
        EXPECT_EQ(contents(v), c.left);
        // remove never shrinks the storage.
        EXPECT_EQ(v.capacity(), 8);
    }
}

TEST(Vector, ZapTrimsToTheCount) {
    tvector_c<int> v = make(10, {1, 2, 3});
    v.zap();
    EXPECT_EQ(v.capacity(), 3);
    EXPECT_EQ(contents(v), (std::vector<int>{1, 2, 3}));
    // Growth starts from the zapped capacity: 3 + 10 = 13.
    v.add(4);
    EXPECT_EQ(v.capacity(), 13);
}

TEST(Vector, ZapOfAnEmptyVectorLeavesNoStorageUntilTheNextAdd) {
    tvector_c<int> v(5);
    v.zap();
    // Zapping an empty vector frees its block entirely.
    EXPECT_EQ(v.capacity(), 0);
    EXPECT_EQ(v.buf(), nullptr);
    EXPECT_EQ(v.add(9), 0);
    // The first add after that grows from 0 by the step of 5.
    EXPECT_EQ(v.capacity(), 5);
    EXPECT_EQ(v[0], 9);
}

TEST(Vector, AddOfItsOwnElementSurvivesTheReallocation) {
    tvector_c<int> v = make(1, {11, 22});
    // The vector is full, so the next add must reallocate while its source points into the old
    // block.
    ASSERT_EQ(v.capacity(), v.cnt());
    // The base add is called with a pointer into the vector's own storage.
    v.vector_c::add(v.buf(0));  // the source moves with the storage
    // v[1] is a reference into the storage, so its address also lies inside the block that moves.
    v.add(v[1]);
    EXPECT_EQ(contents(v), (std::vector<int>{11, 22, 11, 22}));
}

TEST(Vector, AddEmptyHandsOutAWritableSlot) {
    tvector_c<int> v(1);
    // With a step of 1, each add_empty below must grow the storage before it hands out the slot.
    v.add(1);
    *static_cast<int*>(v.add_empty()) = 2;
    *static_cast<int*>(v.add_empty()) = 3;
    EXPECT_EQ(contents(v), (std::vector<int>{1, 2, 3}));
}

TEST(Vector, GetAndSetCopyWholeElements) {
    tvector_c<double> v(4);
    v.add(1.5);
    v.add(2.5);
    double d = 7.25;
    v.set(1, &d);
    double out = 0;
    v.get(1, &out);
    EXPECT_EQ(out, 7.25);
    v.get(0, &out);
    EXPECT_EQ(out, 1.5);
}

TEST(Vector, ResizeSetsTheCountWithoutTouchingElements) {
    tvector_c<int> v = make(8, {1, 2, 3, 4});
    // Resizing down keeps the bytes, so resizing back to 4 shows 3 and 4 again.
    v.resize(2);
    EXPECT_EQ(v.cnt(), 2);
    v.resize(4);
    EXPECT_EQ(contents(v), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(v.capacity(), 8);
}

TEST(Vector, ResizeBeyondTheCapacityGrowsTheStorage) {
    tvector_c<int> v(2);
    // 50 is above the capacity of 2, so resize reallocates the block to hold 50 elements.
    v.resize(50);
    EXPECT_GE(v.capacity(), 50);
    for (int& x : v) x = 1;  // every claimed element has storage behind it
    EXPECT_EQ(v.cnt(), 50);
}

TEST(Vector, CopiesAreIndependent) {
    tvector_c<int> a = make(3, {1, 2, 3, 4});
    tvector_c<int> b(a);
    // a holds 4 elements with a step of 3, so it has a capacity of 6, and the copy has the same.
    EXPECT_EQ(b.capacity(), a.capacity());
    EXPECT_EQ(b.grow_step(), 3);
    EXPECT_NE(b.buf(), a.buf());
    b[0] = 100;
    b.add(5);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(contents(b), (std::vector<int>{100, 2, 3, 4, 5}));

    tvector_c<int> c(7);
    c.add(9);
    // Assignment also adopts a's grow step of 3 in place of 7.
    c = a;
    EXPECT_EQ(contents(c), contents(a));
    EXPECT_EQ(c.grow_step(), 3);
}

TEST(Vector, LargeStorageKeepsTheElementsThroughGrowthCopiesAndZap) {
    // A million-element step: the storage moves between large blocks as it
    // grows past 4 MB and back to the heap when zapped small.
    vector_c v(int32_t(sizeof(int32_t)), 1 << 20, true);
    // 5 << 20 elements take five steps of growth.
    const int32_t n = 5 << 20;
    for (int32_t k = 0; k < n; ++k) v.add(&k);
    vector_c copy(v);
    v.resize(3);
    v.zap();
    EXPECT_EQ(v.capacity(), 3);
    ASSERT_EQ(copy.cnt(), n);
    // A stride of 1009 samples the elements across all five steps.
    for (int32_t k = 0; k < n; k += 1009) ASSERT_EQ(static_cast<const int32_t*>(copy.buf())[k], k);
    EXPECT_EQ(static_cast<const int32_t*>(copy.buf())[n - 1], n - 1);
    EXPECT_EQ(static_cast<const int32_t*>(v.buf())[2], 2);
    // n + 1 exceeds the capacity of n, so resize reallocates exactly n + 1 slots and copies the n
    // in use.
    copy.resize(n + 1);  // beyond the capacity: a fresh large block
    EXPECT_EQ(static_cast<const int32_t*>(copy.buf())[n - 1], n - 1);
}

TEST(Vector, CloneOfItselfKeepsTheElements) {
    tvector_c<int> v = make(2, {4, 5, 6});
    // clone builds the full copy before swapping it in, so cloning the vector into itself keeps
    // its elements.
    v.clone(v);
    EXPECT_EQ(contents(v), (std::vector<int>{4, 5, 6}));
}

TEST(Vector, DefaultAndDestroyedVectorsAreEmptyUntilCreate) {
    vector_c v;
    EXPECT_EQ(v.cnt(), 0);
    EXPECT_EQ(v.capacity(), 0);
    EXPECT_EQ(v.buf(), nullptr);
    // A step of 0 is clamped to 1.
    v.create(sizeof(short), 0);
    short s = 3;
    v.add(&s);
    v.destroy();
    EXPECT_EQ(v.cnt(), 0);
    EXPECT_EQ(v.capacity(), 0);
    // destroy zeroes the element size and the step as well, so only create makes the vector usable
    // again.
    EXPECT_EQ(v.element_size(), 0);
    EXPECT_EQ(v.grow_step(), 0);
    EXPECT_EQ(v.buf(), nullptr);
    v.create(sizeof(int), 4);
    EXPECT_EQ(v.capacity(), 4);
    EXPECT_EQ(v.element_size(), int32_t(sizeof(int)));
}

TEST(Vector, CreateDropsTheOldElements) {
    tvector_c<int> v = make(2, {1, 2, 3});
    v.create(6);
    // create swaps in a fresh vector, dropping the old elements and taking the new step of 6.
    EXPECT_EQ(v.cnt(), 0);
    EXPECT_EQ(v.capacity(), 6);
    EXPECT_EQ(v.element_size(), int32_t(sizeof(int)));
}

TEST(Vector, HoldsPointersWithoutOwningThem) {
    const char* a = "alpha";
    const char* b = "beta";
    tvector_c<const char*> names(4);
    names.add(a);
    names.add(b);
    // Pointer values are compared, not the strings they point to.
    EXPECT_FALSE(names.add_unique(a));
    EXPECT_EQ(names[1], b);
}
