#pragma once
// Names of the engine's commands, variables, sections and setting words
// match without regard to ASCII case.

#include <cctype>
#include <string_view>

inline bool same_name_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
