/*
 * Moves settings between the console's variables and the engine's frame clock and HUD flag bits. A
 * constant table gives each display variable's name, its HUD bit and whether it reads inverted.
 * engine_vars_from_hud_flags writes variables from the flags. engine_vars_apply reads "sync" and
 * "sim" into the clock, then sets or clears each table bit from its variable.
 */
#include "rt/engine/engine_vars.h"

#include "rt/engine/console.h"
#include "rt/engine/engine_clock.h"
#include "rt/engine/engine_params.h"

namespace {

struct flag_var_t {
    const char* name;
    uint32_t bit;
    bool inverted;  // the variable is 1 while the bit is clear
};

constexpr flag_var_t flag_vars[] = {
    {"decals", ENGINE_HUD_NO_DECALS, true},       {"axes", ENGINE_HUD_NO_AXES, true},
    {"stats", ENGINE_HUD_STATS, false},           {"halstats", ENGINE_HUD_HALSTATS, false},
    {"scenestats", ENGINE_HUD_SCENESTATS, false}, {"framestats", ENGINE_HUD_FRAMESTATS, false},
    {"budgets", ENGINE_HUD_BUDGETS, false},       {"devmode", ENGINE_HUD_DEVMODE, false},
};

}  // namespace

void engine_vars_from_hud_flags(console_c& console, uint32_t hud_flags) {
    for (const flag_var_t& var : flag_vars) {
        if (var.bit == ENGINE_HUD_DEVMODE) continue;  // exists only once set
        const bool set = (hud_flags & var.bit) != 0;
        // With "decals" inverted and ENGINE_HUD_NO_DECALS clear, set is false, false != true
        // holds, and the variable becomes 1.
        console.set_var(var.name, set != var.inverted ? 1 : 0);
    }
}

void engine_vars_apply(const console_c& console, engine_clock_c& clock, uint32_t& hud_flags) {
    clock.set_sync(console.get_var("sync"));
    clock.set_sim(console.get_var("sim"));
    for (const flag_var_t& var : flag_vars) {
        const bool on = console.get_var(var.name) != 0;
        // Only bits named in the table are written; any other bit in hud_flags, such as the
        // console-key bit, keeps its value.
        if (on != var.inverted) hud_flags |= var.bit;
        else hud_flags &= ~var.bit;
    }
}
