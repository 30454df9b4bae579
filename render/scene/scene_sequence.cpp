#include "render/scene/scene_sequence.h"

#include <algorithm>
#include <vector>

void lvx_sequence_c::parse(const char* text) {
    std::vector<int32_t> found;
    int32_t range_start = -1;  // none
    for (const char* c = text ? text : ""; *c;) {
        if (*c >= '0' && *c <= '9') {
            int32_t v = 0;
            for (; *c >= '0' && *c <= '9'; ++c) v = std::min(v * 10 + (*c - '0'), sequence_max_number);
            if (range_start < 0) found.push_back(v);
            for (int32_t n = range_start + 1; range_start >= 0 && n <= v; ++n) found.push_back(n);
            range_start = v;
            continue;
        }
        if (*c != '-') range_start = -1;
        ++c;
    }
    if (found.empty()) found.push_back(1);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());

    numbers.resize(int32_t(found.size()));
    std::copy(found.begin(), found.end(), numbers.begin());
    cursor = 0;
}

int32_t lvx_sequence_c::next_number() {
    const int32_t entry = std::clamp(cursor, 0, numbers.cnt() - 1);
    ++cursor;
    return numbers[entry];
}
