#pragma once
// The frame-buffer file (".dsi"): a whole frame_c as it lies in memory, so a
// render can be saved at any time, developed again later or continued.
//
// Little-endian: the 69-byte signature (68 characters and a NUL), int32
// version 256, the storage byte, int32 stored width, height and
// supersampling factor, uint64 total sample count, 19 int64 channel offsets
// (0 for an absent channel), then the present channels' rows back to back
// in channel order from offset 246.

#include <cstdint>

class frame_c;

constexpr int64_t dsi_header_size = 246;

// False when the file cannot be created or written completely, or when the
// frame's layout is one dsi_read would refuse (a file is never written that
// cannot be read back). A failed write may leave a partial file behind.
bool dsi_write(const frame_c& frame, const char* path);

// Reads into the frame, meant to be freshly constructed. False when the file
// cannot be opened, its signature differs, its header does not describe a
// layout the program writes (supersampling 1 to 3, sizes positive multiples
// of 4 times the factor, light layer 0 present, offsets exactly the packed
// layout) or the file is
// shorter than the header claims, or when the frame cannot be allocated.
// After a failure the frame may be emptied or partly read: read into a new
// frame and keep it only on success.
bool dsi_read(frame_c& frame, const char* path);
