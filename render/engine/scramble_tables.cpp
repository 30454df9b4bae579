#include "render/engine/scramble_tables.h"

#include "render/engine/halton.h"

namespace {

// A multiplicative congruential generator of its own, so that the set depends
// on the seed alone and on nothing else in the process.
class shuffle_random_c {
public:
    explicit shuffle_random_c(int32_t seed) : state(static_cast<uint64_t>(static_cast<int64_t>(seed)) + 7) {
        if (state <= 1) state = 1;
    }

    // A position in 1..k of a table of k + 1 entries (0 for table 0).
    int32_t position(int32_t k) {
        state *= 6364136223846793005ull;
        const uint64_t r = state % 0xFFFFFFFFull;
        int32_t p = static_cast<int32_t>(static_cast<float>(r) * 0x1p-32f * static_cast<float>(k)) + 1;
        if (p < 1) p = 1;
        if (p > k) p = k;
        return p;
    }

private:
    uint64_t state;
};

}  // namespace

std::unique_ptr<scramble_tables> scramble_tables_create(int32_t n, int32_t seed) {
    auto tables = std::make_unique<scramble_tables>();
    const int32_t count = halton_primes[n];
    tables->count = count;
    tables->digits.resize(static_cast<size_t>(count) * (count + 1) / 2);
    tables->table.resize(count);

    shuffle_random_c random(seed);
    int32_t* p = tables->digits.data();
    for (int32_t k = 0; k < count; ++k) {
        tables->table[k] = p;
        for (int32_t i = 0; i <= k; ++i) p[i] = i;
        for (int32_t pass = 0; pass <= k; ++pass) {
            for (int swap = 0; swap < 8; ++swap) {
                const int32_t a = random.position(k);
                const int32_t b = random.position(k);
                if (a != b) std::swap(p[a], p[b]);
            }
        }
        p += k + 1;
    }
    return tables;
}
