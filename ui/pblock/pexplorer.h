#pragma once
// A file type offered by the file-picker values: one static instance per
// type, attached to values by pointer.

class win32_explorer_c;

class pexplorer_c {
public:
    virtual ~pexplorer_c() = default;
    // A new file dialog of this type (filter, default extension, recent
    // folders); the caller owns it.
    virtual win32_explorer_c* create_explorer() const = 0;
};
