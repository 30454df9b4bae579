/*
 * Pairs a list_c of unique_str_t records with a hash from each name's folded key to its record, so
 * find is one hash lookup and add skips any key already present. Each record owns a heap str_c
 * copy of the name, and clear deletes those copies before the nodes.
 */
#include "foundation/unique_str.h"

#include <memory>

unique_str_c::unique_str_c(bool exact_case) : list_c(int32_t(sizeof(unique_str_t))), exact_case(exact_case) {}

unique_str_c::~unique_str_c() { clear(); }

std::string unique_str_c::key(const char* name) const {
    // A null name is treated as the empty name.
    std::string k = name ? name : "";
    if (!exact_case)
        for (char& c : k)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return k;
}

unique_str_t* unique_str_c::find(const char* name) const {
    const auto found = lookup.find(key(name));
    return found == lookup.end() ? nullptr : found->second;
}

void unique_str_c::add(const char* name, int value) {
    std::string k = key(name);
    if (lookup.count(k)) return;
    auto copy = std::make_unique<str_c>();
    copy->set(name ? name : "");
    unique_str_t element{copy.get(), value};
    list_c::add(&element);
    // The unique_ptr gives up the copy only after list_c::add has returned, so a throw from that
    // call still frees it.
    copy.release();
    // The hash keeps the record held by the new last node, not the local element.
    lookup.emplace(std::move(k), static_cast<unique_str_t*>(last->data));
}

void unique_str_c::clear() {
    // The nodes hold the only pointers to the names, so those are deleted before list_c::clear
    // drops the nodes.
    for (list_node_t* node = first; node; node = node->next) delete static_cast<unique_str_t*>(node->data)->name;
    list_c::clear();
    lookup.clear();
}
