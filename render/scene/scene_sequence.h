#pragma once
// The frame numbers an animation renders: 1-based, ascending, without
// repeats, read from a text such as "1,3,5-12".

#include <cstdint>
#include <string>

#include "foundation/vector.h"

// Numbers above this are read as this, so that a range in a file cannot
// ask for more than a million frames.
constexpr int32_t sequence_max_number = 1000000;

class lvx_sequence_c {
public:
    virtual ~lvx_sequence_c() = default;

    // Digit runs are numbers; "a-b" after a number a adds a+1 to b; any
    // character but digits and "-" ends a range. Nothing found gives 1.
    // The cursor goes back to the first entry. False when the text named no
    // number at all.
    bool parse(const char* text);
    // The entry at the cursor, kept inside the list, and the cursor moves
    // on.
    int32_t next_number();
    // The frames the entries render among frame_count frames, each entry
    // clamped into 1..frame_count and every frame told once, runs as
    // ranges: "1, 3-5".
    std::string frames_text(int32_t frame_count) const;

    tvector_c<int32_t> numbers{32};
    int32_t cursor = 0;  // index of the next entry to use
};
