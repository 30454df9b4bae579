// The viewport-editor player: explicit moves against closed forms.
#include <cmath>
#include <numbers>

#include "ozmsdkut.h"
#include "ozmsdkut_client_check.h"

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// Reads the engine camera, which only update moves, not the player's own pos_ that pos() returns.
ozmsdk_vec3_c camera_pos(ozmsdkut_player_ve_c& player) {
    ozmsdk_vec3_c p;
    player.get_pos(p);
    return p;
}

ozmsdk_vec3_c camera_fwd(ozmsdkut_player_ve_c& player) {
    ozmsdk_vec3_c f;
    player.get_wfwd(f);
    return f;
}

void new_and_initialised() {
    ozmsdkut_player_ve_c player;
    player.update();
    check(close_to(camera_pos(player), ozmsdk_vec3_c(0, 0, 0), 0), "a new player's camera sits at the origin");
    check(close_to(camera_fwd(player), ozmsdk_vec3_c(1, 0, 0), 1e-6f), "a new player looks along +X");
    check(player.get_hfov() == 70 && player.target() == 40.96f, "70 degrees across, target 40.96");

    // The camera sits at (0, 0, 10) looking along +Y, 100 from its target, 45 degrees across.
    player.init(ozmsdk_vec3_c(0, 0, 10), ozmsdk_vec3_c(0, 1, 0), 100, 45);
    check(close_to(camera_pos(player), ozmsdk_vec3_c(0, 0, 0), 0), "init moves the camera only at update");
    player.update();
    // A direction of +Y is a quarter turn from +X in the ground plane, so pan is pi/2; it has no
    // height, so tilt is 0.
    check(close_to(player.pan(), pi / 2, 1e-6f) && player.tilt() == 0, "init along +Y: pan pi/2, tilt 0");
    check(close_to(camera_pos(player), ozmsdk_vec3_c(0, 0, 10), 0), "init's position reaches the camera");
    check(close_to(camera_fwd(player), ozmsdk_vec3_c(0, 1, 0), 1e-6f), "init's direction reaches the camera");
    check(player.get_hfov() == 45 && player.target() == 100, "init's field of view and target");
    check(player.mode() == ozmsdkut_player_ve_c::TRACK_FREE, "init leaves free mode");
}

void aim_dolly_and_step() {
    ozmsdkut_player_ve_c player;
    const ozmsdk_vec3_c any(7, 7, 7);
    const struct {
        ozmsdk_vec3_c d;
        float pan0, tilt0, pan, tilt;
    } aims[] = {{{0.1f, -0.2f, 0}, 1, 0, 0.9f, 0.2f}, {{0, -2, 0}, 0, 0, 0, 2}};  // the second beyond 81 degrees
    for (const auto& a : aims) {
        player.aim(any, a.d, a.pan0, a.tilt0);
        check(close_to(player.pan(), a.pan, 1e-6f) && close_to(player.tilt(), a.tilt, 1e-6f), "aim: start angles minus d");
    }

    // Start 5 minus d.z 8 would be -3, which stops at 0.
    player.dolly(5, ozmsdk_vec3_c(0, 0, 8));
    check(player.target() == 0, "the target distance stops at 0");
    // 40.96 - (-100) = 140.96.
    player.dolly(40.96f, ozmsdk_vec3_c(0, 0, -100));
    check(close_to(player.target(), 140.96f, 1e-4f), "pulling the target out by 100 from 40.96");

    player.init(ozmsdk_vec3_c(0, 0, 10), ozmsdk_vec3_c(0, 1, 0), 100, 45);
    player.update();
    // From (0, 0, 10) looking along +Y, d.z 2 forward lands on (0, 2, 10).
    player.step(ozmsdk_vec3_c(0, 0, 2));
    check(close_to(player.pos(), ozmsdk_vec3_c(0, 2, 10), 1e-6f), "a forward step along the view (+Y)");
    // d.y counts downwards, so -1 raises z from 10 to 11.
    player.step(ozmsdk_vec3_c(0, -1, 0));
    check(close_to(player.pos(), ozmsdk_vec3_c(0, 2, 11), 1e-6f), "a step with d.y -1 goes up one unit");
    player.step(ozmsdk_vec3_c(3, 0, 0));
    check(close_to(player.pos(), ozmsdk_vec3_c(3, 2, 11), 1e-6f), "looking along +Y, screen right is +X");

    const ozmsdk_vec3_c start(1, 1, 1);
    // The result is computed from start, not from the current (3, 2, 11). Against d.x 2 along
    // screen right (+X) gives x 1 - 2 = -1, and with d.y 1 along up gives z 1 + 1 = 2.
    player.pan(start, ozmsdk_vec3_c(2, 1, 0));
    check(close_to(player.pos(), ozmsdk_vec3_c(-1, 1, 2), 1e-6f), "pan: left against d.x, up with d.y, from start");
    // From start (1, 1, 1), 4 along the view (+Y) gives (1, 5, 1).
    player.dolly(start, ozmsdk_vec3_c(0, 0, 4));
    check(close_to(player.pos(), ozmsdk_vec3_c(1, 5, 1), 1e-6f), "dolly: from start along the view");
}

void orbit_mode() {
    ozmsdkut_player_ve_c player;
    // At (-10, 0, 0) looking along +X, the origin is straight ahead at distance 10.
    player.init(ozmsdk_vec3_c(-10, 0, 0), ozmsdk_vec3_c(1, 0, 0), 10, 70);
    player.update();
    const ozmsdk_vec3_c centre(0, 0, 0);
    player.set_orbit_center(&centre);
    check(player.mode() == ozmsdkut_player_ve_c::TRACK_FREE, "setting the centre keeps free mode");
    // Toggling into orbit runs the orbit fix. The centre lies dead ahead, so the fix's angles are
    // pan 0 and tilt 0.
    player.toggle_mode();
    check(player.mode() == ozmsdkut_player_ve_c::TRACK_ORBIT, "toggled into orbit mode");
    check(close_to(player.pan(), 0, 1e-6f) && close_to(player.tilt(), 0, 1e-6f), "the orbit fix aims at the centre");

    // Half a radian around the centre, at the same distance.
    player.orbit(ozmsdk_vec3_c(), ozmsdk_vec3_c(0.5f, 0, 0), 0, 0);
    // Pan 0 - 0.5 looks along (cos 0.5, -sin 0.5, 0). Backing 10 from the centre against that
    // direction gives (-10 cos 0.5, 10 sin 0.5, 0).
    const ozmsdk_vec3_c expected(-10 * std::cos(0.5f), 10 * std::sin(0.5f), 0);
    check(close_to(player.pos(), expected, 1e-5f), "orbit puts the camera on the circle around the centre");
    player.update();
    ozmsdk_vec2_c spot;
    // With a 1 by 1 viewport the spot comes out in screen fractions. The fix saw the centre
    // straight ahead, which the check expects at 0.5, 0.5.
    player.project(centre, spot, 1, 1);
    // The search steps pan by 0.005 and tilt by 0.02 radians.
    check(close_to(spot.x, 0.5f, 0.01f) && close_to(spot.y, 0.5f, 0.02f), "the centre stays on its screen spot");
    // The camera's pan lies in [0, 2 pi), so -0.5 reads as 2 pi - 0.5. The 0.006 tolerance covers
    // one 0.005 pan step of the search.
    check(close_to(player.get_pan(), 2 * pi - 0.5f, 0.006f), "the camera turned half a radian");

    player.toggle_mode();
    check(player.mode() == ozmsdkut_player_ve_c::TRACK_FREE, "toggled back into free mode");
    check(player.pan() == player.get_pan() && player.tilt() == player.get_tilt(),
          "free mode continues from the camera's angles");
}

void respawn_in_an_empty_scene() {
    ozmsdk_scene_c scene;
    ozmsdkut_player_ve_c player;
    // A new scene has no camera entities, so index 0 falls outside them and the fixed point is
    // used.
    player.respawn(&scene, 0);
    const ozmsdk_vec3_c fixed(-51.199997f, -51.199997f, 30.72f);
    check(close_to(player.pos(), fixed, 0) && close_to(camera_pos(player), fixed, 0), "the fixed respawn point");
    // Looking from the fixed point at the origin is the direction -p, normalised.
    check(close_to(camera_fwd(player), -fixed.unit(), 1e-6f), "looking at the origin");
    check(player.get_hfov() == 70, "the field of view kept");
}

}  // namespace

void ve_player_checks() {
    new_and_initialised();
    aim_dolly_and_step();
    orbit_mode();
    respawn_in_an_empty_scene();
}
