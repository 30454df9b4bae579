// A soup big enough for the top nodes to be built on several threads, against
// the plain tree: seconds optimised, minutes under the sanitizers, which see
// the same paths in the smaller cases of kdtree_build_test.cpp.
#include <gtest/gtest.h>

#include <random>

#include "foundation/cpu.h"
#include "render/engine/kdtree_testing.h"

TEST(kdtree_build, a_big_soup_built_on_threads_equals_the_plain_tree) {
    trace_null_c quiet;
    detect_logical_processors(&quiet);
    std::mt19937_64 rng(5);
    expect_the_plain_tree(random_soup(rng, 66000, 1000, 0.5), 7);
}
