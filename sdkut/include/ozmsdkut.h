#pragma once
// The utility library's API: the camera players.

#include "ozmsdkut_player.h"
#include "ozmsdkut_player_fly.h"
#include "ozmsdkut_player_ve.h"
#include "ozmsdkut_player_walk.h"
