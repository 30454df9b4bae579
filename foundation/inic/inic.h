#pragma once
// A parsed inic text: the root group of its statements. Loading appends to
// the root, so a tree is normally loaded once, right after construction.

#include "foundation/inic/inic_group.h"
#include "foundation/trace.h"
#include "foundation/vfile.h"

class inic_c {
public:
    inic_c() = default;
    inic_c(const inic_c&) = delete;
    inic_c& operator=(const inic_c&) = delete;

    // True exactly when the whole text parsed. On false the root may hold
    // what was read before the fault and must not be used. Faults go to
    // trace as errors when one is given (see inic_parse).
    bool load(const char* path, trace_c* trace = nullptr);
    // The memory file's bytes from its start to its size; its name, when it
    // has one, is where relative includes are found.
    bool load(const vfile_c& file, trace_c* trace = nullptr);

    // Text mode: every root statement followed by a line end, and by an
    // empty line when spaced. False when the file cannot be written.
    bool save(const char* path, bool spaced = false) const;

    inic_group_c root;
};
