// A GoogleTest program for tools/shard-run-test.sh: three tests that pass,
// unless LVX_PROBE_EXIT names the one that ends the process with status 0
// at once, or LVX_PROBE_FAIL the one that fails.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

void act_as_told() {
    const char* name = testing::UnitTest::GetInstance()->current_test_info()->name();
    const char* exit_in = std::getenv("LVX_PROBE_EXIT");
    const char* fail_in = std::getenv("LVX_PROBE_FAIL");
    if (exit_in && std::strcmp(exit_in, name) == 0) std::exit(0);
    EXPECT_FALSE(fail_in && std::strcmp(fail_in, name) == 0) << "told to fail";
}

TEST(Probe, first) { act_as_told(); }
TEST(Probe, second) { act_as_told(); }
TEST(Probe, third) { act_as_told(); }

}  // namespace
