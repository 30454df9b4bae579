#pragma once
// Test support: a logger that keeps every line it is given, as the log views do.

#include <string>
#include <vector>

#include "foundation/trace.h"

class trace_lines_c : public trace_c {
public:
    std::vector<std::string> lines;

    // Every line followed by a line feed.
    std::string text() const {
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        return all;
    }

protected:
    void line(const char* text) override { lines.emplace_back(text); }
};
