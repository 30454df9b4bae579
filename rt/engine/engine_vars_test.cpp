/*
 * Checks that HUD flags become console variables and back again, and that the clock follows "sync"
 * and "sim". The owner reruns engine_vars_apply on every console change, so each executed "set"
 * rereads all the variables into the owner's clock and flags.
 */
#include "rt/engine/engine_vars.h"

#include <gtest/gtest.h>

#include "rt/engine/console.h"
#include "rt/engine/engine_clock.h"
#include "rt/engine/engine_params.h"

namespace {

struct vars_owner_t : console_owner_c {
    // Every variable change calls this, so the test sees the combined effect of all variables
    // after each command.
    void console_changed(console_c& console) override { engine_vars_apply(console, clock, hud_flags); }
    void console_quit() override {}
    engine_clock_c clock;
    uint32_t hud_flags = 0;
};

TEST(EngineVars, DisplayFlagsBecomeVariablesAndVariablesFlags) {
    vars_owner_t owner;
    console_c console(&owner);
    owner.hud_flags = ENGINE_HUD_NO_CONSOLE_KEY | ENGINE_HUD_NO_AXES | ENGINE_HUD_STATS | ENGINE_HUD_BUDGETS;
    engine_vars_from_hud_flags(console, owner.hud_flags);
    ASSERT_EQ(console.vars.size(), 7u);
    const char* names[] = {"decals", "axes", "stats", "halstats", "scenestats", "framestats", "budgets"};
    const int32_t values[] = {1, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(console.vars[size_t(i)].name, names[i]);
        EXPECT_EQ(console.vars[size_t(i)].value, values[i]) << names[i];
    }
    // Writing the variables already fired console_changed, and applying them gives back exactly
    // the starting flags.
    EXPECT_EQ(owner.hud_flags, 0x2u | 0x8u | 0x10u | 0x100u);

    console.execute_text("set decals 0");
    // The expected flags lose the axes bit, so the upper-case name reaches the "axes" variable,
    // and 5 counts as on like any nonzero value.
    console.execute_text("set AXES 5");
    console.execute_text("set devmode 1");
    console.execute_text("set framestats 1");
    console.execute_text("set stats 0");
    EXPECT_EQ(owner.hud_flags, 0x2u | 0x4u | 0x80u | 0x100u | 0x200u);
}

TEST(EngineVars, EveryAssignmentRestartsTheSyncAndSimReferencePoints) {
    vars_owner_t owner;
    console_c console(&owner);
    owner.clock.frame_cnt = 12;
    owner.clock.clk = 345;
    console.execute_text("set sim 50");
    EXPECT_EQ(owner.clock.sim, 50);
    EXPECT_EQ(owner.clock.sim_frame0, 12);
    EXPECT_EQ(owner.clock.sim_clk0, 345);
    EXPECT_EQ(owner.clock.sync, 0);

    owner.clock.frame_cnt = 20;
    owner.clock.clk = 505;
    console.execute_text("set sync 30");
    EXPECT_EQ(owner.clock.sync, 30);
    EXPECT_EQ(owner.clock.sync_frame0, 20);
    EXPECT_EQ(owner.clock.sync_clk0, 505);
    // Assigning "sync" also reapplies "sim", which moves sim's reference points to the current
    // frame and clock.
    EXPECT_EQ(owner.clock.sim_frame0, 20);  // restarted too
    EXPECT_EQ(owner.clock.sim_clk0, 505);
}

}  // namespace
