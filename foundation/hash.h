#pragma once
// 32-bit integer hashes (Robert Jenkins' six-step mix).

#include <cstdint>

uint32_t hash_uint32(uint32_t key);

// Writes a unit vector spread over directions by the key's hash (a slightly
// different mix from hash_uint32) and returns its z component.
float hash_to_unit_vector(float* out, uint32_t key);
