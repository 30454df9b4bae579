/*
 * Walks the progress text through every stage and through step counts, then checks that reads made
 * while another thread steps always give a well-formed sentence with the stage's total.
 */
#include "app/viewport/viewport_start_progress.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ViewportStartProgress, TheTextNamesTheStageAndTheStepsDoneOfItsTotal) {
    viewport_start_progress_c progress;
    // Before any enter, the stage is engine, whose text has no stage number and no counts.
    EXPECT_EQ(progress.text(), "Starting the 3D viewport...");
    progress.enter(viewport_start_stage_t::reading);
    EXPECT_EQ(progress.text(), "Starting the 3D viewport (stage 1 of 3): reading the scene...");
    progress.start_steps(3);
    progress.step();
    EXPECT_EQ(progress.text(), "Starting the 3D viewport (stage 1 of 3): reading the scene, 1 of 3...");
    // Never past the total; a new total counts from 0.
    for (int i = 0; i < 5; ++i) progress.step();
    EXPECT_EQ(progress.text(), "Starting the 3D viewport (stage 1 of 3): reading the scene, 3 of 3...");
    progress.start_steps(2);
    EXPECT_EQ(progress.text(), "Starting the 3D viewport (stage 1 of 3): reading the scene, 0 of 2...");
    // A new stage drops the counts.
    progress.enter(viewport_start_stage_t::preparing);
    EXPECT_EQ(progress.text(), "Starting the 3D viewport (stage 2 of 3): preparing the ray-traced scene...");
    progress.enter(viewport_start_stage_t::first_picture);
    EXPECT_EQ(progress.text(), "Starting the 3D viewport (stage 3 of 3): rendering the first picture...");
}

// The engine thread counts while the GUI thread reads: every text read is
// one the stage's counts can give.
TEST(ViewportStartProgress, ReadWhileAnotherThreadCounts) {
    viewport_start_progress_c progress;
    progress.enter(viewport_start_stage_t::reading);
    progress.start_steps(1000);
    // Steps 1000 times while the main thread reads 200 times; whatever count a read catches, it
    // must name the stage and the total of 1000.
    std::thread counter([&] {
        for (int i = 0; i < 1000; ++i) progress.step();
    });
    for (int i = 0; i < 200; ++i) {
        const std::string text = progress.text();
        EXPECT_EQ(text.rfind("Starting the 3D viewport (stage 1 of 3): reading the scene, ", 0), 0u) << text;
        EXPECT_NE(text.find(" of 1000..."), std::string::npos) << text;
    }
    // After join every step has run, so the count is exact.
    counter.join();
    EXPECT_EQ(progress.text(), "Starting the 3D viewport (stage 1 of 3): reading the scene, 1000 of 1000...");
}

}  // namespace
