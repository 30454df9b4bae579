#pragma once
// Median selection by partial quick-select.

#include <cstddef>

// Rearranges count elements of size bytes each so that the element at the
// returned index (count - 1) / 2 is the one a full sort would put there, with
// no greater element before it and no smaller one after it. compare(a, b) is
// positive when a sorts after b. An empty array returns 0 and is not touched.
int median_select(void* array, int count, size_t size, int (*compare)(const void* a, const void* b));
