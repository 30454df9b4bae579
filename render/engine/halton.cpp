#include "render/engine/halton.h"

#include <algorithm>

const int32_t halton_primes[100] = {
    2,   3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,  41,  43,  47,  53,  59,  61,  67,  71,
    73,  79,  83,  89,  97,  101, 103, 107, 109, 113, 127, 131, 137, 139, 149, 151, 157, 163, 167, 173,
    179, 181, 191, 193, 197, 199, 211, 223, 227, 229, 233, 239, 241, 251, 257, 263, 269, 271, 277, 281,
    283, 293, 307, 311, 313, 317, 331, 337, 347, 349, 353, 359, 367, 373, 379, 383, 389, 397, 401, 409,
    419, 421, 431, 433, 439, 443, 449, 457, 461, 463, 467, 479, 487, 491, 499, 503, 509, 521, 523, 541,
};

namespace {

// Successive sample numbers of a worker differ by one; a short jump is still
// cheaper stepped than summed.
constexpr uint64_t incremental_window = 8;

bool steps_from_last(const radical_inverse_t& g, uint64_t n) {
    return n != 0 && n > g.last_index && n - g.last_index < incremental_window;
}

double clamp_unit(double v) { return std::clamp(v, 0.0, 1.0); }

double remember(radical_inverse_t& g, uint64_t n, double v) {
    g.last_index = n;
    g.last_value = clamp_unit(v);
    return g.last_value;
}

double sum_digits(const radical_inverse_t& g, uint64_t n) {
    double v = 0;
    double weight = g.inverse_base;
    for (; n != 0; n /= g.base) {
        v += static_cast<double>(n % g.base) * weight;
        weight *= g.inverse_base;
    }
    return v;
}

}  // namespace

void radical_inverse_init(radical_inverse_t& generator, int32_t prime_index) {
    generator.base = static_cast<uint64_t>(halton_primes[prime_index]);
    generator.inverse_base = 1.0 / static_cast<double>(generator.base);
    generator.last_index = 0;
    generator.last_value = 0;
}

double radical_inverse_next(radical_inverse_t& generator, uint64_t n) {
    if (!steps_from_last(generator, n)) return remember(generator, n, sum_digits(generator, n));

    const double q = generator.inverse_base;
    double v = generator.last_value;
    for (uint64_t i = generator.last_index; i < n; ++i) {
        const double r = 1.0 - v - 1e-10;
        // Within 1e-10 of 1 no power of q is below r and the carry search
        // would never end; such long digit strings are summed instead.
        if (r <= 0) return remember(generator, n, sum_digits(generator, n));
        if (q < r) {
            v += q;
        } else {
            // Adding 1 carries through the digits that are base - 1.
            double h = q, previous;
            do {
                previous = h;
                h *= q;
            } while (h >= r);
            v += previous + h - 1.0;
        }
    }
    return remember(generator, n, v);
}
