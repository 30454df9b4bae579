// An outside client of the engine library: it sees the published headers
// and the import library only. Each check prints what failed; the exit code
// is the number of failures.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "ozmsdk.h"

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

void wrapper_and_values() {
    ozmsdk_wrapper_c empty;
    check(empty.get_internal() == nullptr, "a new wrapper holds nothing");

    // Out-of-line value functions come from the library.
    ozmsdk_mat4_c m;
    m.identity();
    m.rotate(ozmsdk_vec3_c(0, 0, 1), std::numbers::pi_v<float> / 2);
    const ozmsdk_vec3_c x = m * ozmsdk_vec3_c(1, 0, 0);
    check(std::fabs(x.x) < 1e-6f && std::fabs(x.y + 1) < 1e-6f, "a quarter turn (clockwise) about z takes x to -y");
    ozmsdk_mersenne_c mt;
    check(std::fabs(mt.rand() - 3499211612.0 / 4294967295.0) < 1e-15, "the generator's first number from the reference seed");
}

}  // namespace

int client_utility_families();  // ozmsdk_client_utilities.cpp

int main() {
    wrapper_and_values();
    failures += client_utility_families();
    std::printf("%d failure(s)\n", failures);
    return failures;
}
