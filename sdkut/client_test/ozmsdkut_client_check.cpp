/*
 * Keeps the failure count in a file-level counter that check raises and failure_count reads;
 * close_to compares floats, and vectors component by component, within an inclusive tolerance.
 */
#include "ozmsdkut_client_check.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

int failures = 0;
// Set when the program's statics are initialised, so the guard's eight minutes count from the
// start of the run.
const auto started = std::chrono::steady_clock::now();

}  // namespace

void check(bool ok, const char* what) {
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

int failure_count() { return failures; }

bool hang_guard_passed() { return std::chrono::steady_clock::now() - started >= std::chrono::minutes(8); }

bool close_to(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

bool close_to(const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b, float tolerance) {
    return close_to(a.x, b.x, tolerance) && close_to(a.y, b.y, tolerance) && close_to(a.z, b.z, tolerance);
}
