#pragma once
// A real-time camera. Its view direction is the z axis of its transform.

#include "rt/scene/trackable.h"

class ozm_camera_c : public ozm_trackable_c {};
