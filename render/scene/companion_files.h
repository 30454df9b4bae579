#pragma once
// The companion files of a scene text, and what ties them to the text of
// one save.
//
// A save that writes geometry gives its text and every companion file it
// writes one stamp, new for each save: the text names it in its top-level
// line `companions "<stamp>"`, each file ends with companion_stamp_tag and
// the stamp after its records. A reader takes a file only when its stamp is
// the text's; texts and files without a stamp (as exporters and earlier
// versions write them) go together as they always did.
//
// Such a save first writes each file under its name with ".~<stamp>" added
// (its staged name), then replaces the old text, and only then moves the
// files over the old ones. A reader whose text names a stamp takes the
// file under its staged name while it is there. So a save stopped at any
// point leaves the old scene (the old text, whose files are untouched) or
// the new one (the new text, whose files lie under one name or the other).

#include <cstdint>
#include <cstdio>

#include "foundation/str.h"

// Ends each stamped file, followed by the stamp's companion_stamp_digits
// hexadecimal digits.
inline constexpr char companion_stamp_tag[] = "LVXstamp";
inline constexpr int32_t companion_stamp_digits = 16;
inline constexpr int32_t companion_stamp_bytes = int32_t(sizeof companion_stamp_tag - 1) + companion_stamp_digits;

// True when the length characters at text are a stamp:
// companion_stamp_digits hexadecimal digits.
bool is_companion_stamp(const char* text, size_t length);

// The file numbered number of a frame's series: "<prefix>NN.bin".
str_c companion_file_path(const char* prefix, int32_t number);
// The name a save writes that file under first: "<path>.~<stamp>".
str_c staged_companion_path(const char* path, const char* stamp);
// True when name (without a folder) is a staged companion file's exactly
// as a save makes it: "frame_FFF_NN.bin.~" (more digits only past 999 and
// 99) and a stamp in lowercase; the stamp then goes into stamp.
bool is_staged_companion_name(const char* name, str_c& stamp);

// The stamp in words for messages: "stamp <stamp>", or "no stamp".
str_c named_stamp(const char* stamp);

// A stamp no other save has made: companion_stamp_digits hexadecimal
// digits.
str_c new_companion_stamp();
// The stamp after the records of an open companion file; false when it
// could not be written.
bool write_companion_stamp(std::FILE* file, const char* stamp);
// The stamp at the end of an open companion file (empty when it ends
// without one) and the offset where its records end; the file is left at
// its start. False when the file's size cannot be read.
bool read_companion_stamp(std::FILE* file, str_c& stamp, int64_t& records_end);
