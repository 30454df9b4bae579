#pragma once
// Where a frame's pixels that have no sample of their own yet take their
// camera part from: for every pixel, the nearest pixel that has one.

#include <atomic>
#include <cstddef>
#include <cstdint>

// Fills out[y * width + x] with the pixel nearest to (x, y) whose count is
// not 0, as x | y << 16 (sides are at most 65536), a pixel with a count
// naming itself: exact in Euclidean distance, ties either way. Two passes
// over the frame: down the columns for each pixel's nearest counted row
// above, then up them for the nearer of that and the one below, each row
// then resolved along the lower envelope of its columns' distances. Counts
// may grow meanwhile (each is read once). Returns how many pixels had a
// count; out is left undefined when none or all had.
size_t find_stand_ins(const std::atomic<uint32_t>* counts, int32_t width, int32_t height, uint32_t* out);
