#include "foundation/unique_str.h"

#include <cstring>
#include <memory>

namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equal_ignoring_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (ascii_lower(*a) != ascii_lower(*b)) return false;
    return *a == *b;
}

}  // namespace

unique_str_c::unique_str_c(bool exact_case) : list_c(int32_t(sizeof(unique_str_t))), exact_case(exact_case) {}

unique_str_c::~unique_str_c() { clear(); }

unique_str_t* unique_str_c::find(const char* name) const {
    if (!name) name = "";
    for (list_node_t* node = first; node; node = node->next) {
        auto* element = static_cast<unique_str_t*>(node->data);
        const char* other = element->name->c_str();
        if (exact_case ? std::strcmp(other, name) == 0 : equal_ignoring_case(other, name)) return element;
    }
    return nullptr;
}

void unique_str_c::add(const char* name, int value) {
    if (find(name)) return;
    auto copy = std::make_unique<str_c>();
    copy->set(name ? name : "");
    unique_str_t element{copy.get(), value};
    list_c::add(&element);
    copy.release();
}

void unique_str_c::clear() {
    for (list_node_t* node = first; node; node = node->next) delete static_cast<unique_str_t*>(node->data)->name;
    list_c::clear();
}
