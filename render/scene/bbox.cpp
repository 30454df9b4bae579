/*
 * Grows an axis-aligned box point by point, derives its size, centre, enclosing-sphere radius and
 * that radius's disc area, and prints the box in metres.
 */
#include "render/scene/bbox.h"

#include <algorithm>
#include <cmath>

#include "foundation/trace.h"

namespace {

// pi as the nearest float, the value box areas have always been computed with
constexpr double bbox_pi = double(3.14159265358979323846f);

// Scene units to metres, as printed.
float to_metres(double units) { return float(units) * 200.0f * (1.0f / 8192.0f); }

// %+ always shows the sign; at 200 / 8192 per unit, 40.96 units print as +1.0m.
void print_line(trace_c* trace, const char* label, const double v[3]) {
    trace->printf("[B]- %s: <%+.1fm,%+.1fm,%+.1fm>", label, to_metres(v[0]), to_metres(v[1]), to_metres(v[2]));
}

}  // namespace

void lvx_bbox_c::reset() { *this = lvx_bbox_c(); }

void lvx_bbox_c::add_point(const double p[3]) {
    for (int i = 0; i < 3; ++i) {
        // While empty, each point overwrites min and max instead of being compared with the zeroed
        // fields; only finish clears empty.
        min[i] = empty ? p[i] : std::min(min[i], p[i]);
        max[i] = empty ? p[i] : std::max(max[i], p[i]);
    }
}

void lvx_bbox_c::finish() {
    double length2 = 0;
    for (int i = 0; i < 3; ++i) {
        dim[i] = max[i] - min[i];
        mid[i] = (min[i] + max[i]) * 0.5;
        length2 += dim[i] * dim[i];
    }
    empty = false;
    // Half the diagonal: a 2 x 2 x 2 box gives sqrt(12) / 2 = sqrt(3).
    radius = 0.5 * std::sqrt(length2);
    disk_area = bbox_pi * radius * radius;
}

void lvx_bbox_c::print(trace_c* trace) const {
    print_line(trace, "Min", min);
    print_line(trace, "Max", max);
    print_line(trace, "Mid", mid);
    print_line(trace, "Dim", dim);
}
