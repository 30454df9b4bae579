#include "rt/math/mersenne.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The standard library's MT19937 is the reference; a number is its word
// over 2^32 - 1.
void expect_reference_sequence(mersenne_c& generator, uint32_t seed, int count) {
    std::mt19937 reference(seed);
    for (int i = 0; i < count; ++i) {
        const double r = generator.rand();
        ASSERT_DOUBLE_EQ(r, reference() / 4294967295.0) << "number " << i;
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 1);
    }
}

TEST(Mersenne, FirstNumberOfTheDefaultSeed) {
    mersenne_c generator;
    EXPECT_DOUBLE_EQ(generator.rand(), 3499211612.0 / 4294967295.0);
}

// Three state vectors' worth: the 624th number uses the last word of the
// first vector, the 625th the first of the second.
TEST(Mersenne, SequencesMatchTheReferenceAcrossRegenerations) {
    mersenne_c generator;
    expect_reference_sequence(generator, 5489, 3 * 624 + 5);
    generator.srand(12345);
    expect_reference_sequence(generator, 12345, 700);
    generator.srand(-1);
    expect_reference_sequence(generator, 0xffffffffu, 700);
}

TEST(Mersenne, ReseedingRestartsAndHandlesAgree) {
    mersenne_c first, second;
    double numbers[10];
    for (double& n : numbers) n = first.rand();
    for (double n : numbers) EXPECT_EQ(second.rand(), n);
    first.srand(5489);
    for (double n : numbers) EXPECT_EQ(first.rand(), n);
}

// A copy owns a state of its own: it goes on from where its source was,
// and neither moves the other on; destroying it leaves the source whole.
TEST(Mersenne, CopiesAreIndependent) {
    mersenne_c source;
    for (int i = 0; i < 700; ++i) source.rand();
    std::mt19937 reference(5489);
    reference.discard(700);
    {
        mersenne_c copy(source);
        for (int i = 0; i < 100; ++i) copy.rand();
        mersenne_c assigned;
        assigned = copy;
        std::mt19937 after_copy = reference;
        after_copy.discard(100);
        EXPECT_DOUBLE_EQ(assigned.rand(), after_copy() / 4294967295.0);
    }
    EXPECT_DOUBLE_EQ(source.rand(), reference() / 4294967295.0);
}

}  // namespace
