#pragma once
// A 64-bit finaliser (splitmix64's): every input bit moves about half the
// output bits, so neighbouring inputs give unrelated outputs.

#include <cstdint>

inline uint64_t mix64(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
