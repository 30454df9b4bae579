// An outside client of the utility library and the engine library: it sees
// their published headers and import libraries only. The exit code is the
// number of failed checks.
#include <cstdio>

#include "ozmsdkut_client_check.h"

int main() {
    // Written out at once: a run that printed nothing never started (only
    // such a run is retried, tools/retried-tests.sh).
    std::printf("ozmsdkut_client: the utility library through its published headers\n");
    std::fflush(stdout);
    ve_player_checks();
    fly_player_checks();
    std::printf("%d failure(s)\n", failure_count());
    return failure_count();
}
