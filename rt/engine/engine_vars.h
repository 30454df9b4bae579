#pragma once
// The console variables the engine follows: "sync" and "sim" set the frame
// clock, the others switch bits of the heads-up display's flags.

#include <cstdint>

class console_c;
class engine_clock_c;

// The seven display variables from the start record's flags: "decals",
// "axes", "stats", "halstats", "scenestats", "framestats", "budgets".
void engine_vars_from_hud_flags(console_c& console, uint32_t hud_flags);

// Reads all ten variables (one not yet set reads 0) into the clock and the
// flags; every call restarts the sync and sim reference points. Bit 0x2 (the
// console key) is left alone.
void engine_vars_apply(const console_c& console, engine_clock_c& clock, uint32_t& hud_flags);
