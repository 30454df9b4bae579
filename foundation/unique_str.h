#pragma once
// A list of unique names, each with a caller's integer. Names compare
// case-insensitively (ASCII) unless the list is built for exact case. A
// hash of the names beside the list makes find and add take the same time
// however long the list grows.

#include <string>
#include <unordered_map>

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
    // Names leave only all together (clear), so the hash always matches.
    void init(int32_t) = delete;
    void remove(list_node_t*) = delete;
    bool pop(void*) = delete;

    bool exact_case;

private:
    // The name as find compares it: ASCII letters lowered unless exact_case.
    std::string key(const char* name) const;
    std::unordered_map<std::string, unique_str_t*> lookup;
};
