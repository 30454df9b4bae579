// A GoogleTest program for tools/shard-run-test.sh: three tests that pass
// and a disabled one, unless LVX_PROBE_EXIT names the one that ends the
// process with status 0 at once, LVX_PROBE_FAIL the one that fails or
// LVX_PROBE_SKIP the one that skips; each prints LVX_PROBE_PRINT's text as a
// line of its own. With LVX_PROBE_EXIT_RUN=N the exit comes only in the
// named test's Nth run, counted across processes in the file LVX_PROBE_COUNT
// (a byte each run).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool told(const char* variable, const char* name) {
    const char* value = std::getenv(variable);
    return value && std::strcmp(value, name) == 0;
}

// Whether the named test's run now is the one the exit is for.
bool exit_run() {
    const char* run = std::getenv("LVX_PROBE_EXIT_RUN");
    const char* count = std::getenv("LVX_PROBE_COUNT");
    if (!run || !count) return true;
    std::FILE* file = std::fopen(count, "ab");
    if (!file) return false;
    const bool added = std::fputc('x', file) != EOF;
    if (std::fclose(file) != 0 || !added) return false;
    // Counted from the file's size: an appending stream's position is not
    // its end under every C library (Windows' says 1 after the first write).
    file = std::fopen(count, "rb");
    if (!file) return false;
    const long runs = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    std::fclose(file);
    return runs == std::atol(run);
}

void act_as_told() {
    const char* name = testing::UnitTest::GetInstance()->current_test_info()->name();
    if (const char* text = std::getenv("LVX_PROBE_PRINT")) std::printf("%s\n", text);
    if (told("LVX_PROBE_EXIT", name) && exit_run()) std::exit(0);
    if (told("LVX_PROBE_SKIP", name)) GTEST_SKIP() << "told to skip";
    EXPECT_FALSE(told("LVX_PROBE_FAIL", name)) << "told to fail";
}

TEST(Probe, first) { act_as_told(); }
TEST(Probe, second) { act_as_told(); }
TEST(Probe, third) { act_as_told(); }
TEST(Probe, DISABLED_fourth) { act_as_told(); }

}  // namespace
