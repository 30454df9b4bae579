// The fly and walk players driven through their input calls: inside a
// running engine at a simulated 50 frames a second, with keys pressed
// through the system's input queue, and on an engine handle that runs
// nothing (frame 0, no time, no input) for the angle and placement cases.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "ozmsdkut.h"
#include "ozmsdkut_client_check.h"

namespace {

constexpr float dt = 0.02f;  // "set sim 50"
constexpr WORD scan_w = 17, scan_shift = 42;

void send_keys(bool down) {
    INPUT keys[2] = {};
    const WORD codes[2] = {scan_shift, scan_w};
    for (int i = 0; i < 2; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wScan = codes[i];
        keys[i].ki.dwFlags = KEYEVENTF_SCANCODE | (down ? 0 : KEYEVENTF_KEYUP);
    }
    SendInput(2, keys, sizeof(INPUT));
}

// A small relative move, below the system's acceleration thresholds.
void send_mouse_move(int dx, int dy) {
    INPUT move = {};
    move.type = INPUT_MOUSE;
    move.mi.dx = dx;
    move.mi.dy = dy;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &move, sizeof(INPUT));
}

struct turn_t {
    int dx, dy;                    // the engine's deltas
    float pan0, tilt0, pan, tilt;  // the camera's angles before and after
};

// Falls a walk player for one simulated second, then holds W and Shift and
// lets the fly player coast after their release, then moves the mouse.
// Records the displacement of every frame and the turn.
class players_section_c : public ozmsdk_os_section_c {
public:
    players_section_c() : ozmsdk_os_section_c("players") {}

    void load() override { engine()->add_pending_cmd("set sim 50"); }

    void render_frame() override {
        ozmsdk_engine_c* e = engine();
        if (hang_guard_passed()) {  // the input never came
            e->add_pending_cmd("exit");
            return;
        }
        if (e->frame_time() != dt) return;  // not simulated yet
        if (fall.size() < 51) {
            if (fall.empty()) fall.push_back(walk.pos());
            fall.push_back(drive(walk, *e));
            return;
        }
        if (coast_steps.size() == 14) {
            if (turns.empty()) turn(*e);
            return;
        }
        const bool held = e->is_pressed_key(scan_w) && e->is_pressed_shift();
        if (!pressed) {
            SetForegroundWindow(e->hwnd());
            send_keys(true);
            pressed = true;
        }
        const ozmsdk_vec3_c before = fly.pos();
        drive(fly, *e);
        const ozmsdk_vec3_c step = fly.pos() - before;
        if (held) {
            run_steps.push_back(step);
            if (!released) send_keys(false);
            released = true;
        } else if (!run_steps.empty()) {
            coast_steps.push_back(step.length());
            if (coast_steps.size() == 14) send_mouse_move(4, -3);
        }
    }

    // The fly player's turn in the frame the mouse move arrives.
    void turn(ozmsdk_engine_c& e) {
        const float pan0 = fly.get_pan(), tilt0 = fly.get_tilt();
        drive(fly, e);
        if (e.mouse_delta_x() == 0 && e.mouse_delta_y() == 0) return;
        turns.push_back({e.mouse_delta_x(), e.mouse_delta_y(), pan0, tilt0, fly.get_pan(), fly.get_tilt()});
        e.add_pending_cmd("exit");
    }

    // A frame as a client runs it: input, update, then the player as the
    // engine's view, whose centre is then straight ahead of the player.
    ozmsdk_vec3_c drive(ozmsdkut_player_fly_c& player, ozmsdk_engine_c& e) {
        player.process_mouse(&e);
        player.process_keyboard(&e);
        player.update();
        e.set_camera(&player, e.viewport_w(), e.viewport_h());
        ozmsdk_vec3_c eye, forward;
        player.get_pos(eye);
        player.get_wfwd(forward);
        const ozmsdk_vec3_c ahead = eye + forward * 100.0f;
        ozmsdk_mat4_c mvp;
        e.get_mvp(mvp);
        float q[4];
        for (int r = 0; r < 4; ++r) q[r] = mvp.m(r, 0) * ahead.x + mvp.m(r, 1) * ahead.y + mvp.m(r, 2) * ahead.z + mvp.m(r, 3);
        off_centre = std::max({off_centre, std::fabs(q[0] / q[3]), std::fabs(q[1] / q[3])});
        return player.pos();
    }

    ozmsdkut_player_walk_c walk;
    ozmsdkut_player_fly_c fly;
    std::vector<ozmsdk_vec3_c> fall;  // positions: the start and after each of 50 frames
    std::vector<ozmsdk_vec3_c> run_steps;
    std::vector<float> coast_steps;
    std::vector<turn_t> turns;
    bool pressed = false, released = false;
    float off_centre = 0;  // the largest of the view's centre misses
};

class players_engine_c : public ozmsdk_engine_c {
public:
    bool init() override {
        section = new players_section_c;
        return add_section(section);
    }
    players_section_c* section = nullptr;
};

void driven_by_a_running_engine() {
    players_engine_c engine;
    ozmsdk_engine_params_t params{};
    params.hinstance = GetModuleHandleA(nullptr);
    params.width = 160;
    params.height = 120;
    params.window_mode = 1;
    params.controllers = 3;  // keyboard and mouse
    params.hal = OZMSDK_HAL_RTRT;
    check(engine.ignition(GetModuleHandleA(nullptr), &params) == OZMSDK_IGNITION_OK, "the players' engine ran");
    if (!engine.section) return;
    const players_section_c& s = *engine.section;

    check(s.off_centre < 1e-4f, "set_camera makes the player the engine's view");
    check(s.fall.size() == 51, "the walk player fell for 50 frames");
    if (s.fall.size() == 51) {
        // Frame k falls 96 dt k dt: after 50 frames 96 dt^2 (1 + ... + 50).
        check(close_to(s.fall[50].z - s.fall[0].z, -96 * dt * dt * 1275, 1e-3f), "the fall after one second");
        check(close_to((s.fall[50].z - s.fall[49].z) / dt, -96, 1e-3f), "a fall velocity of -96 after one second");
        check(s.fall[50].x == s.fall[0].x && s.fall[50].y == s.fall[0].y, "falling straight down");
    }

    check(!s.run_steps.empty(), "W and Shift reached the engine");
    for (const ozmsdk_vec3_c& step : s.run_steps)
        check(close_to(step, ozmsdk_vec3_c(3.84f, 0, 0), 1e-5f), "W with Shift moves 192 dt along the view (+X)");
    check(s.coast_steps.size() == 14, "the player coasted for 14 frames");
    for (size_t k = 0; k < s.coast_steps.size(); ++k) {
        // Friction takes 768 dt off the speed each frame; the 13th frame would
        // leave less than nothing, so the player stops there exactly.
        const float speed = 192 - 768 * dt * float(k + 1);
        check(k < 12 ? close_to(s.coast_steps[k], speed * dt, 1e-4f) : s.coast_steps[k] == 0,
              "coasting slows by the friction and stops exactly");
    }

    check(s.turns.size() == 1, "the mouse move reached the engine");
    for (const turn_t& t : s.turns) {
        check(t.dx == 4 && t.dy == -3, "the engine's mouse deltas");
        // 512 counts turn pi: right turns clockwise, up (no inversion) raises the view.
        const float pi = std::numbers::pi_v<float>;
        check(close_to(t.pan, t.pan0 - 4 * pi / 512 + 2 * pi, 1e-5f), "four counts right turn the view clockwise");
        check(close_to(t.tilt, t.tilt0 + 3 * pi / 512, 1e-6f), "three counts up raise the view");
    }
}

void angles_through_process_mouse() {
    ozmsdk_engine_c idle;  // frame 0, no time, no input
    const struct {
        float pan, tilt, fixed_pan, fixed_tilt;
    } cases[] = {{-1, 3, 2 * std::numbers::pi_v<float> - 1, 1.4137167f},
                 {7, -3, 7 - 6.2831855f, -1.4137167f},
                 {0.5f, 0.25f, 0.5f, 0.25f}};
    for (const auto& c : cases) {
        // Angles set on the camera from outside are taken over at the latch.
        ozmsdkut_player_fly_c player;
        player.set_pan(c.pan);
        player.set_tilt(c.tilt);
        player.process_mouse(&idle);
        player.update();
        check(close_to(player.get_pan(), c.fixed_pan, 1e-6f), "pan brought into [0, 2 pi)");
        check(player.get_tilt() == c.fixed_tilt, "tilt clamped to +-1.4137167");
    }
    float pan = 6.2831855f, tilt = 0;
    ozmsdkut_player_c::fix_angles(pan, tilt);
    check(pan == 0, "a whole turn comes to 0");

    // Pans far beyond a turn end in [0, 2 pi) a whole number of turns away
    // (exactly, in double precision, where a float times a small integer
    // is exact); infinite and undefined angles become 0.
    const double turn = 6.2831855f;
    for (const float distant : {1e9f, -3e8f, 1.3e8f}) {
        ozmsdkut_player_fly_c player;
        player.set_pan(distant);
        player.process_mouse(&idle);
        player.update();
        const double fixed = player.get_pan();
        const double turns = std::round((double(distant) - fixed) / turn);
        check(fixed >= 0 && fixed < turn, "a far pan brought into [0, 2 pi)");
        check(double(distant) - fixed == turns * turn, "a far pan moved by whole turns");
    }
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (const float bad : {inf, -inf, nan}) {
        float bad_pan = bad, bad_tilt = bad;
        ozmsdkut_player_c::fix_angles(bad_pan, bad_tilt);
        check(bad_pan == 0 && bad_tilt == 0, "an angle that is not finite becomes 0");
        ozmsdkut_player_fly_c player;
        player.set_pan(bad);
        player.process_mouse(&idle);
        player.update();
        check(player.get_pan() == 0, "an infinite pan set on the camera becomes 0");
    }
}

void raised_eye_and_respawn() {
    ozmsdkut_player_walk_c player;
    player.set_pos(ozmsdk_vec3_c(1, 2, 3));
    player.set_col_det(true);
    player.update();  // no frame latched: no time, no fall
    ozmsdk_vec3_c eye;
    player.get_pos(eye);
    check(close_to(eye, ozmsdk_vec3_c(1, 2, 3 + 29.696f), 1e-5f), "the eye 29.696 above the body");
    check(close_to(player.pos(), ozmsdk_vec3_c(1, 2, 3), 0), "the body stays where it was");
    check(player.gravity().z == -96 && player.ellipsoid().z == 35.84f && player.height() == 65.536f,
          "the default body");

    ozmsdk_scene_c empty;
    player.respawn(&empty, 0);
    const ozmsdk_vec3_c fixed(-51.199997f, -51.199997f, 30.72f);
    player.get_pos(eye);
    check(close_to(eye, fixed, 0) && close_to(player.pos(), fixed, 0), "an empty scene respawns at the fixed point");

    ozmsdk_scene_c scene;
    ozmsdk_vec3_c at(10, -20, 5);
    check(scene.add_entity(OZMSDK_ENTITY_CAMERA, "eye", &at) == 0, "a camera entity");
    auto* entity = static_cast<ozmsdk_entity_camera_c*>(scene.create_entity_wrapper(OZMSDK_ENTITY_CAMERA, 0));
    ozmsdk_vec3_c dir = ozmsdk_vec3_c(0, 3, 4).unit(), x;
    entity->set_from_dir(&dir);
    entity->get_X(&x);
    ozmsdk_scene_c::destroy_entity_wrapper(entity);
    player.respawn(&scene, 0);
    ozmsdk_vec3_c fwd;
    player.get_wfwd(fwd);
    check(close_to(player.pos(), at, 1e-5f), "respawned at the camera entity");
    check(close_to(fwd, x, 1e-5f), "looking along the entity's X axis");
    // The default 35 mm lens across a 36 mm frame, in degrees.
    check(close_to(player.get_hfov(), 2 * std::atan(18.0f / 35) * 180 / std::numbers::pi_v<float>, 1e-4f),
          "the entity's field of view in degrees");
}

}  // namespace

void fly_player_checks() {
    angles_through_process_mouse();
    raised_eye_and_respawn();
    driven_by_a_running_engine();
}
