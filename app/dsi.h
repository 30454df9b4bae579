#pragma once
// The frame-buffer file (".dsi"): a whole frame_c as it lies in memory, so a
// render can be saved at any time, developed again later or continued.
//
// Little-endian: the 69-byte signature (68 characters and a NUL), int32
// version 256, the storage byte, int32 stored width, height and
// supersampling factor, uint64 total sample count, 19 int64 channel offsets
// (0 for an absent channel), then the present channels' rows back to back
// in channel order from offset 246. Then the pixels' trailer, which older
// readers never look at: the 8-byte tag "LVXPIXEL", int32 trailer version 1,
// uint64 render key, int64 render time in ms, uint64 samples counted evenly,
// int32 stored width and height, int32 radius of the light layers' filter
// (0 or the supersampling factor), then each stored pixel's uint32 sample
// count, row after row. A file that ends with the channels (older writers), or whose
// bytes after them do not begin with the tag, reads as a frame whose samples
// all count evenly: each pixel holds total / pixels.
//
// Then the light subpaths' part: the tag "LVXLIGHT", int32 version 1,
// int32 output width and height (stored / supersampling), uint32 bit mask
// of the light layers (those the file has), int32 1 when the weights
// follow (with supersampling) else 0; then each stored pixel's float32
// filter weight, row after row; then each light layer's splat rows at the
// output's size, in the channels' layout. The light layers' channels hold
// the camera subpaths' sums plus each output pixel's splat spread evenly
// over its stored pixels, so readers that stop before this part see the
// light as they always did. A file without it (older writers) divides the
// whole light by the counts' weights, as they did.
//
// Then, when the writer knew it, the animation frame's part: the tag
// "LVXFRAME", int32 version 1, int32 index of the scene's frame whose
// samples the file holds (frame number - 1). A file without it does not
// say. Bytes after it are ignored, as bytes after the channels and after
// each part always were, so readers that stop before it read the file as
// ever.

#include <cstddef>
#include <cstdint>

#include "foundation/progress.h"
#include "foundation/str.h"

class file_save_c;
class frame_c;
class progress_c;

constexpr int64_t dsi_header_size = 246;

// Writers take the frame as it stands at one instant: it must not change
// until they return (nobody adds, or the host holds its workers between
// samples), so every pixel's sums agree with its count.

// False, saying why when asked, when the file cannot be created or written
// completely, or when the frame's layout is one dsi_read would refuse (a
// file is never written that cannot be read back). The file replaces the
// one at path only once written whole: a failed write leaves the old file
// as it was. render_ms is the render time the image took, kept for the
// status. The pieces of the file are filled on every processor through a
// buffer of a few tens of megabytes at most, whatever the frame's size.
// Progress, when given, counts the file's bytes as they are written; a
// cancel there ends the write between its pieces (dsi_cancelled), the old
// file as it was. scene_frame is the index of the animation frame whose
// samples the frame holds; -1 when that is not known, and the file does not
// say.
bool dsi_write(const frame_c& frame, const char* path, int64_t render_ms = 0, str_c* why = nullptr,
               progress_c* progress = nullptr, int32_t scene_frame = -1);
// The same in two steps: the frame's bytes handed to the system through
// save, a save of the target the caller opened, which the caller commits
// once the frame may change again (the flush to the disk and the move can
// take longer than the writing). False, the save dropped, as above.
bool dsi_write(const frame_c& frame, file_save_c& save, int64_t render_ms, str_c* why = nullptr,
               progress_c* progress = nullptr, int32_t scene_frame = -1);

// Why a read or a write failed that its progress asked to give up
// (progress_c::cancel).
inline constexpr const char* dsi_cancelled = progress_cancelled_why;

// What a read found beside the frame, or why it failed.
struct dsi_read_info_t {
    int64_t render_ms = 0;     // 0 for files without the trailer
    int32_t scene_frame = -1;  // the animation frame's index; -1 when the file does not say
    str_c error;               // set when the read fails
};

// Reads into the frame, meant to be freshly constructed. False when the file
// cannot be opened, its signature differs, its header does not describe a
// layout the program writes (supersampling 1 to 3, sizes positive multiples
// of 4 times the factor, light layer 0 present, offsets exactly the packed
// layout), the file is shorter than the header claims, its trailer, its
// light subpaths' part or its animation frame's part is cut short, damaged,
// at odds with the frame or of a newer version, or when the frame cannot be
// allocated; info, when given, then says why. After a failure the frame may
// be emptied or partly read: read into a new frame and keep it only on
// success. Progress, when given, begins at the file's size and counts the
// bytes read; a cancel there ends the read between its parts (dsi_cancelled).
bool dsi_read(frame_c& frame, const char* path, dsi_read_info_t* info = nullptr, progress_c* progress = nullptr);
