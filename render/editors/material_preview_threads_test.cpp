/*
 * Checks that set_material_preview_threads floors zero and negative counts at 1 and keeps others
 * as given.
 */
#include "render/editors/material_preview_threads.h"

#include <gtest/gtest.h>

namespace {

TEST(MaterialPreviewThreads, AnUncountedMachineRendersOnOneThread) {
    const int32_t before = material_preview_threads();
    const struct {
        int32_t processors, threads;
    } cases[] = {{0, 1}, {-1, 1}, {1, 1}, {12, 12}, {64, 64}};
    for (const auto& c : cases) {
        set_material_preview_threads(c.processors);
        EXPECT_EQ(material_preview_threads(), c.threads) << c.processors;
    }
    // Puts back the count found at the start, since the value is process-wide and other tests read
    // it.
    set_material_preview_threads(before);
}

}  // namespace
