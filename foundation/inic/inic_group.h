#pragma once
// A list of statements in text order, and the read queries every file
// reader takes its values through. A statement is "named k" when it is a
// values statement whose key is the identifier k, ASCII case ignored;
// if-statements and unfinished statements are never named anything.
// The single-value getters look at the first statement named k only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/inic/inic_node.h"
#include "foundation/vector.h"

class inic_group_c {
public:
    inic_group_c() = default;
    inic_group_c(const inic_group_c&) = delete;
    inic_group_c& operator=(const inic_group_c&) = delete;
    ~inic_group_c() { clear(); }

    void add(inic_statement_c* statement) { statements.add(statement); }
    void clear();  // deletes every statement

    int32_t count(const char* k) const;
    const inic_statement_c* get(const char* k, int32_t index) const;
    // The first group value of the index-th statement named k.
    const inic_group_c* get_group(const char* k, int32_t index) const;
    // Every statement named k, in text order, in one pass: readers that walk
    // all of them take this instead of get(k, i) for each i, which scans
    // from the start every time.
    std::vector<const inic_statement_c*> named(const char* k) const;
    // The first group value of a statement; null for none.
    static const inic_group_c* group_of(const inic_statement_c* statement);

    // The getters answer the default when no statement is named k. A value
    // of another kind, or no value at all, gives null, 0 or false.
    //
    // A quoted text. When out is given it receives the result, cut to
    // out_size - 1 characters, or an empty text when the result is null.
    const char* get_string(const char* k, const char* def, char* out = nullptr, size_t out_size = 0) const;
    const char* get_identifier(const char* k, const char* def) const;
    float get_float(const char* k, float def) const;
    int32_t get_int(const char* k, int32_t def) const;  // floats truncated toward zero
    bool get_bool(const char* k, bool def) const;       // a number whose truncation is not 0
    // A first value of exactly three components gives its numbers, with
    // def's component wherever a component is not a number; anything else
    // gives def.
    void get_vec3(const char* k, const float* def, float* out) const;

    // Statements keyed by a quoted text, in text order.
    int32_t count_string_items() const;
    const inic_statement_c* get_string_item(int32_t index) const;

    tvector_c<inic_statement_c*> statements{1024};

private:
    const inic_statement_c* first_named(const char* k) const { return get(k, 0); }
};
