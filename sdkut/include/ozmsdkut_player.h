#pragma once
// Base of the camera players: an engine camera that a client drives once a
// frame and hands to ozmsdk_engine_c::set_camera. The input operations do
// nothing here; the players override the ones they use.

#include "ozmsdk_camera.h"
#include "ozmsdk_engine.h"
#include "ozmsdk_scene.h"
#include "ozmsdkut_api.h"

class OZMSDKUT_API ozmsdkut_player_c : public ozmsdk_camera_c {
public:
    ozmsdkut_player_c();

    virtual void process_keyboard(ozmsdk_engine_c* engine);
    virtual void process_mouse(ozmsdk_engine_c* engine);
    virtual void process_joystick(ozmsdk_engine_c* engine, int joystick);
    // Places the camera at the scene's camera entity i (its position, its X
    // axis as viewing direction, its field of view); for an index outside
    // the scene's cameras, at a fixed point above the floor looking at the
    // origin with the field of view kept.
    virtual void respawn(ozmsdk_scene_c* scene, int i);

    // Tilt clamped to +-81 degrees, pan brought into [0, 2 pi); an angle
    // that is infinite or not a number becomes 0.
    static void fix_angles(float& pan, float& tilt);
    // The camera's viewing and screen-right axes.
    void get_vectors(ozmsdk_vec3_c& fwd, ozmsdk_vec3_c& strf);
};
