#pragma once
// The fly player under gravity. Nothing here tests for ground: the fall
// velocity grows for as long as the player is updated.

#include "ozmsdkut_player_fly.h"

class OZMSDKUT_API ozmsdkut_player_walk_c : public ozmsdkut_player_fly_c {
public:
    ozmsdkut_player_walk_c();

    void update() override;

    ozmsdk_vec3_c& gravity() { return gravity_; }
    void set_gravity(const ozmsdk_vec3_c& g) { gravity_ = g; }

protected:
    ozmsdk_vec3_c gravity_{0, 0, -96};
    ozmsdk_vec3_c fall_velocity{0, 0, 0};
};
