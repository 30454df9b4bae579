#pragma once
// A list of unique names, each with a caller's integer. Names compare
// case-insensitively (ASCII) unless the list is built for exact case.

#include "foundation/list.h"
#include "foundation/str.h"

struct unique_str_t {
    str_c* name;  // owned by the list
    int value;
};

class unique_str_c : public list_c {
public:
    explicit unique_str_c(bool exact_case = false);
    ~unique_str_c() override;

    unique_str_t* find(const char* name) const;
    // Keeps the first value: a name already present is left as it is.
    void add(const char* name, int value);
    void clear();  // deletes the names, then the nodes

    bool exact_case;
};
