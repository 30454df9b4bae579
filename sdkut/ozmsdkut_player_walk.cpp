/*
 * Each update adds one frame of gravity to the fall velocity, thrusts by it, then syncs.
 */
#include "ozmsdkut_player_walk.h"

ozmsdkut_player_walk_c::ozmsdkut_player_walk_c() = default;

void ozmsdkut_player_walk_c::update() {
    fall_velocity += gravity_ * frame_dt;
    thrust(&fall_velocity);
    sync();
}
