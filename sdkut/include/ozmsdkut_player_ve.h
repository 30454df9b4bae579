#pragma once
// The camera of an editor viewport, driven by explicit moves instead of
// input devices. Free mode steers the camera by the player's pan and tilt;
// orbit mode keeps the orbit centre on the screen spot where the last
// orbit fix saw it. Nothing reaches the camera before update. The moves
// that take a start position or start angles compute from those, so a drag
// can be replayed from its start.

#include "ozmsdkut_player.h"

class OZMSDKUT_API ozmsdkut_player_ve_c : public ozmsdkut_player_c {
public:
    enum TRACK_MODE { TRACK_FREE = 0, TRACK_ORBIT = 1 };

    ozmsdkut_player_ve_c();

    // Free mode looking along the unit direction from position.
    void init(const ozmsdk_vec3_c& position, const ozmsdk_vec3_c& direction, float target_distance, float hfov);
    void respawn(ozmsdk_scene_c* scene, int i) override;
    virtual void update();

    ozmsdk_vec3_c& pos() { return pos_; }
    float pan() const { return pan_; }
    float tilt() const { return tilt_; }
    float target() const { return target_; }
    TRACK_MODE mode() const { return mode_; }
    // Stores the mode only.
    void set_mode(TRACK_MODE mode) { mode_ = mode; }
    void toggle_mode();
    // The centre must stay away from the camera position.
    void set_orbit_center(const ozmsdk_vec3_c* c);

    // Angles pan0 - d.x and tilt0 - d.y, unclamped; start is not used.
    void aim(const ozmsdk_vec3_c& start, const ozmsdk_vec3_c& d, float pan0, float tilt0);
    // The same angles, the camera on the sphere around the orbit centre.
    void orbit(const ozmsdk_vec3_c& start, const ozmsdk_vec3_c& d, float pan0, float tilt0);
    // Moves from start against d.x along the screen-right axis and with d.y
    // along the screen-up axis, so the scene follows the cursor.
    void pan(const ozmsdk_vec3_c& start, const ozmsdk_vec3_c& d);
    // Moves from start by d.z along the view.
    void dolly(const ozmsdk_vec3_c& start, const ozmsdk_vec3_c& d);
    // Target distance start - d.z, not below 0.
    void dolly(float start_distance, const ozmsdk_vec3_c& d);
    // d.x right, d.y down, d.z forward from the current position.
    void step(const ozmsdk_vec3_c& d);

private:
    // Distance, screen spot and angles of the orbit centre as the camera
    // now sees it.
    void orbit_fix();
    // The camera moved to pos, then the orbit fix, in orbit mode.
    void follow_orbit();

    ozmsdk_vec3_c pos_{0, 0, 0};
    float pan_ = 0;
    float tilt_ = 0;
    float hfov_ = 70;
    float target_ = 40.96f;
    TRACK_MODE mode_ = TRACK_FREE;
    ozmsdk_vec3_c orbit_center{0, 0, 0};
    float orbit_dist = 0;
    ozmsdk_vec2_c orbit_spot{0, 0};
};
