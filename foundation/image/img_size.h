#pragma once
// Saturating size arithmetic for image buffers: a product or sum that would
// pass INT64_MAX becomes INT64_MAX, which every allocation check refuses.

#include <cstdint>

int64_t img_size_mul(int64_t a, int64_t b);
int64_t img_size_add(int64_t a, int64_t b);
// Largest buffer the process may allocate in one block.
int64_t img_size_limit();
// For tests: a smaller largest block, as a 32-bit process's address space
// sets one; returns the one before.
int64_t img_set_size_limit(int64_t bytes);
// Dimension of a mip level: shifted right by level, at least 1; a dimension
// of 0 (a cube map's depth) counts as 1.
int32_t img_level_dim(int32_t dim, int32_t level);
