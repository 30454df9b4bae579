/*
 * Runs draw on a recorder of its calls to check when build, release and render happen and in what
 * order.
 */
#include "rt/world/renderable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Records its slots in order; build succeeds as told.
class recorder_c : public ozm_renderable_c {
public:
    void render(ozm_engine_c*, int pass) override { log += "render" + std::to_string(pass) + " "; }
    bool build(ozm_engine_c*) override {
        log += "build ";
        return builds;
    }
    bool release(ozm_engine_c*) override {
        log += "release ";
        return true;
    }
    std::string log;
    bool builds = true;
};

TEST(Renderable, BuildsOnDemandAndAfterDirty) {
    recorder_c r;
    EXPECT_FALSE(r.built);
    EXPECT_TRUE(r.dirty);
    r.draw(nullptr, 1);
    r.draw(nullptr, 0);
    // The second draw finds the object clean and built, so it renders without building.
    EXPECT_EQ(r.log, "build render1 render0 ");
    r.set_dirty();
    r.draw(nullptr, 0);
    EXPECT_EQ(r.log, "build render1 render0 release build render0 ");
}

TEST(Renderable, FailedBuildStaysUndrawnUntilDirty) {
    recorder_c r;
    r.builds = false;
    r.draw(nullptr, 0);
    r.draw(nullptr, 0);
    // The failed build cleared dirty, so the second draw neither builds nor renders.
    EXPECT_EQ(r.log, "build ");
    EXPECT_FALSE(r.built);
    r.builds = true;
    r.set_dirty();
    r.draw(nullptr, 0);
    EXPECT_EQ(r.log, "build build render0 ");  // nothing built: no release
}

}  // namespace
