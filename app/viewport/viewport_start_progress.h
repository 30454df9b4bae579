#pragma once
// What the viewport's engine does before its first picture, as the page's
// note says it: the engine thread names its stage and, where it counts
// them, the steps done of the stage's total; the GUI thread reads the text.

#include <cstdint>
#include <mutex>
#include <string>

enum class viewport_start_stage_t {
    engine,         // the engine starts
    reading,        // the scene file read into the viewport's own scene
    preparing,      // the ray-traced back end's scene and its tree
    first_picture,  // the render's first samples
};

class viewport_start_progress_c {
public:
    // Engine thread. A new stage starts without counts.
    void enter(viewport_start_stage_t stage);
    // Steps of the stage: a new total starts again at 0 done.
    void start_steps(int32_t total);
    void step();

    // GUI thread: "Starting the 3D viewport..." while the engine starts,
    // then "Starting the 3D viewport (stage k of 3): <what>..." with ", n of
    // m" while counted steps run.
    std::string text() const;

private:
    mutable std::mutex lock;
    viewport_start_stage_t stage = viewport_start_stage_t::engine;
    int32_t done = 0, total = 0;
};
