#pragma once
// Names of scene things (materials, objects, camera types) compare without
// regard to ASCII case.

#include <cctype>

inline bool same_name(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}
