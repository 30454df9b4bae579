#include "render/engine/halton.h"
#include "render/engine/rqmc.h"

#include <gtest/gtest.h>


namespace {

// The radical inverse summed independently, with an optional digit permutation.
double reference_inverse(uint64_t n, uint64_t base, const int32_t* permutation = nullptr) {
    long double v = 0, weight = 1.0L / base;
    for (; n; n /= base, weight /= base) v += (permutation ? permutation[n % base] : n % base) * weight;
    return static_cast<double>(v);
}

radical_inverse_t generator_of_base(int32_t prime_index) {
    radical_inverse_t g;
    radical_inverse_init(g, prime_index);
    return g;
}

// A table set where every permutation is the identity.
scramble_tables identity_tables(int32_t count) {
    scramble_tables t;
    t.count = count;
    for (int32_t k = 0; k < count; ++k)
        for (int32_t i = 0; i <= k; ++i) t.digits.push_back(i);
    const int32_t* p = t.digits.data();
    for (int32_t k = 0; k < count; ++k) {
        t.table.push_back(p);
        p += k + 1;
    }
    return t;  // moved: the pointers stay valid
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

TEST(Halton, ScrambledWithIdentityTablesIsThePlainInverse) {
    const scramble_tables identity = identity_tables(halton_primes[96]);
    for (int32_t prime_index : {1, 7, 96}) {
        radical_inverse_t plain = generator_of_base(prime_index), scrambled = generator_of_base(prime_index);
        for (uint64_t n : {0, 1, 2, 3, 4, 12, 13, 1000, 1001, 1002, 999999}) {
            EXPECT_NEAR(radical_inverse_scrambled(scrambled, n, &identity), radical_inverse_next(plain, n), 1e-12)
                << n;
        }
    }
}

TEST(Halton, ScrambledPassesEveryDigitThroughThePermutation) {
    scramble_tables t = identity_tables(3);
    t.digits[4] = 2;  // base 3: 0 -> 0, 1 -> 2, 2 -> 1
    t.digits[5] = 1;
    radical_inverse_t g = generator_of_base(1);
    EXPECT_NEAR(radical_inverse_scrambled(g, 1, &t), 2.0 / 3, 1e-15);
    EXPECT_NEAR(radical_inverse_scrambled(g, 5, &t), 1.0 / 3 + 2.0 / 9, 1e-15);  // digits 2, 1
    EXPECT_NEAR(radical_inverse_scrambled(g, 9, &t), 2.0 / 27, 1e-15);          // digits 0, 0, 1
    EXPECT_NEAR(radical_inverse_scrambled(g, 0, &t), 0.0, 0.0);
    EXPECT_NEAR(radical_inverse_scrambled(g, 4, nullptr), 4.0 / 9, 1e-15);  // no tables: plain
}

TEST(Halton, ScrambledStepsAgreeWithTheDirectSum) {
    const auto tables = scramble_tables_create(96, 1234);
    for (int32_t prime_index : {1, 2, 3, 30, 96}) {
        const uint64_t base = static_cast<uint64_t>(halton_primes[prime_index]);
        const int32_t* p = tables->permutation(base);
        radical_inverse_t g = generator_of_base(prime_index);
        for (uint64_t n = 1; n <= 100000; ++n) {
            ASSERT_NEAR(radical_inverse_scrambled(g, n, tables.get()), reference_inverse(n, base, p), 1e-9)
                << "base " << base << " n " << n;
        }
        // Jumps inside the window, and back.
        for (uint64_t n : {100007, 100014, 100013, 2000000}) {
            EXPECT_NEAR(radical_inverse_scrambled(g, n, tables.get()), reference_inverse(n, base, p), 1e-9) << n;
        }
    }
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
