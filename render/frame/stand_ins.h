#pragma once
// Where a frame's pixels that have no sample of their own yet take their
// camera part from: for every pixel, the nearest pixel that has one.

#include <cstddef>
#include <cstdint>

// Fills out[y * width + x] with the pixel nearest to (x, y) whose count is
// not 0, as x | y << 16 (sides are at most 65536), a pixel with a count
// naming itself: exact in Euclidean distance, ties either way. Down the
// columns for each pixel's nearest counted row above, up them for the
// nearer of that and the one below, then along every row the lower
// envelope of its columns' distances: three passes over the frame, each
// shared out over `threads` (run_shares). Counts may grow meanwhile (each
// is read once). Returns how many pixels had a count; out is left undefined
// when none or all had.
size_t find_stand_ins(const uint32_t* counts, int32_t width, int32_t height, uint32_t* out,
                      int32_t threads = 1);
