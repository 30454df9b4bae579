#include "render/engine/halton.h"
#include "render/engine/rqmc.h"

#include <gtest/gtest.h>


namespace {

// The radical inverse summed independently.
double reference_inverse(uint64_t n, uint64_t base) {
    long double v = 0, weight = 1.0L / base;
    for (; n; n /= base, weight /= base) v += (n % base) * weight;
    return static_cast<double>(v);
}

radical_inverse_t generator_of_base(int32_t prime_index) {
    radical_inverse_t g;
    radical_inverse_init(g, prime_index);
    return g;
}

}  // namespace

TEST(Halton, PrimesRunFromTwoTo541) {
    EXPECT_EQ(halton_primes[0], 2);
    EXPECT_EQ(halton_primes[1], 3);
    EXPECT_EQ(halton_primes[96], 509);
    EXPECT_EQ(halton_primes[99], 541);
    for (int i = 1; i < 100; ++i) {
        EXPECT_LT(halton_primes[i - 1], halton_primes[i]);
        for (int d = 2; d * d <= halton_primes[i]; ++d) EXPECT_NE(halton_primes[i] % d, 0) << halton_primes[i];
    }
}

TEST(Halton, BaseThreeSequenceAndZeroWhateverCameBefore) {
    radical_inverse_t g = generator_of_base(1);
    const double expected[] = {0, 1.0 / 3, 2.0 / 3, 1.0 / 9, 4.0 / 9, 7.0 / 9};
    for (uint64_t n = 0; n <= 5; ++n) EXPECT_NEAR(radical_inverse_next(g, n), expected[n], 1e-15) << n;
    EXPECT_EQ(radical_inverse_next(g, 0), 0.0);
    EXPECT_EQ(g.last_index, 0u);
}

TEST(Halton, IncrementalStepsAgreeWithTheDirectSum) {
    // After 3, 10 is seven ahead (stepped) and 11 eight ahead (summed); the
    // carry from 8 (digits 2, 2) to 9 adds a new leading digit.
    const uint64_t jumps[][2] = {{3, 10}, {3, 11}, {8, 9}, {26, 27}, {5, 5}, {9, 4}};
    for (const auto& jump : jumps) {
        radical_inverse_t g = generator_of_base(1);
        radical_inverse_next(g, jump[0]);
        EXPECT_NEAR(radical_inverse_next(g, jump[1]), reference_inverse(jump[1], 3), 1e-14) << jump[1];
        EXPECT_EQ(g.last_index, jump[1]);
    }
    // Long runs of single steps in several bases drift by rounding only.
    for (int32_t prime_index : {1, 2, 5, 40, 99}) {
        radical_inverse_t g = generator_of_base(prime_index);
        const uint64_t base = static_cast<uint64_t>(halton_primes[prime_index]);
        for (uint64_t n = 1; n <= 200000; ++n) {
            const double v = radical_inverse_next(g, n);
            ASSERT_NEAR(v, reference_inverse(n, base), 1e-9) << "base " << base << " n " << n;
        }
    }
}

TEST(Halton, StepNextToOneFallsBackToTheDirectSum) {
    // 3^21 - 1 is 21 digits of 2, within 1e-10 of 1: no carry search can end.
    const uint64_t all_twos = 10460353202;
    radical_inverse_t g = generator_of_base(1);
    EXPECT_NEAR(radical_inverse_next(g, all_twos), reference_inverse(all_twos, 3), 1e-15);
    EXPECT_NEAR(radical_inverse_next(g, all_twos + 1), reference_inverse(all_twos + 1, 3), 1e-15);
}

TEST(Rqmc, DimensionIUsesTheBaseAfterTwo) {
    rqmc_c rqmc;
    EXPECT_EQ(rqmc.dimensions(), 0);
    EXPECT_EQ(rqmc.set_dimensions(5), 5);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(rqmc[i].base, static_cast<uint64_t>(halton_primes[i + 1]));
        EXPECT_EQ(rqmc[i].last_index, 0u);
    }
    radical_inverse_next(rqmc[0], 5);
    EXPECT_EQ(rqmc.set_dimensions(96), 96);
    EXPECT_EQ(rqmc[0].last_index, 0u);
    EXPECT_EQ(rqmc[95].base, 509u);
    rqmc.destroy();
    EXPECT_EQ(rqmc.dimensions(), 0);
}
