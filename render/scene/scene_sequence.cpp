#include "render/scene/scene_sequence.h"

#include <algorithm>
#include <utility>
#include <vector>

bool lvx_sequence_c::parse(const char* text) {
    // Ranges are gathered first and merged, so the work follows the
    // numbers the list ends up with, however often a text repeats a range.
    std::vector<std::pair<int32_t, int32_t>> ranges;
    int32_t range_start = -1;  // none
    for (const char* c = text ? text : ""; *c;) {
        if (*c >= '0' && *c <= '9') {
            int32_t v = 0;
            for (; *c >= '0' && *c <= '9'; ++c) v = std::min(v * 10 + (*c - '0'), sequence_max_number);
            if (range_start < 0)
                ranges.emplace_back(v, v);
            else if (v > range_start)
                ranges.emplace_back(range_start + 1, v);
            range_start = v;
            continue;
        }
        if (*c != '-') range_start = -1;
        ++c;
    }
    const bool named = !ranges.empty();
    if (!named) ranges.emplace_back(1, 1);
    std::sort(ranges.begin(), ranges.end());

    std::vector<int32_t> found;
    int32_t next = 0;  // the lowest number not yet listed
    for (const auto& [first, last] : ranges) {
        for (int32_t n = std::max(first, next); n <= last; ++n) found.push_back(n);
        next = std::max(next, last + 1);
    }
    numbers.resize(int32_t(found.size()));
    std::copy(found.begin(), found.end(), numbers.begin());
    cursor = 0;
    return named;
}

int32_t lvx_sequence_c::next_number() {
    const int32_t entry = std::clamp(cursor, 0, numbers.cnt() - 1);
    ++cursor;
    return numbers[entry];
}

std::string lvx_sequence_c::frames_text(int32_t frame_count) const {
    std::string text;
    const auto add_run = [&text](int32_t first, int32_t last) {
        if (!text.empty()) text += ", ";
        text += std::to_string(first);
        if (last > first) text += "-" + std::to_string(last);
    };
    // The entries ascend, so clamped they ascend too.
    int32_t first = 0, last = 0;  // the run so far; none while first is 0
    for (const int32_t number : numbers) {
        const int32_t frame = std::clamp(number, 1, std::max(frame_count, 1));
        if (first && frame <= last + 1) {
            last = frame;
            continue;
        }
        if (first) add_run(first, last);
        first = last = frame;
    }
    if (first) add_run(first, last);
    return text;
}
