#include "ozmsdkut_player.h"

#include <cmath>

#include "ozmsdk_entity.h"

namespace {

constexpr float tilt_limit = 1.4137167f;  // 81 degrees
constexpr float full_turn = 6.2831855f;
constexpr float degrees_per_radian = 57.29578f;

}  // namespace

ozmsdkut_player_c::ozmsdkut_player_c() = default;

void ozmsdkut_player_c::process_keyboard(ozmsdk_engine_c*) {}
void ozmsdkut_player_c::process_mouse(ozmsdk_engine_c*) {}
void ozmsdkut_player_c::process_joystick(ozmsdk_engine_c*, int) {}

void ozmsdkut_player_c::respawn(ozmsdk_scene_c* scene, int i) {
    if (i >= 0 && i < scene->ne(OZMSDK_ENTITY_CAMERA)) {
        // The scene hands out camera entities as camera handles.
        auto* entity = static_cast<ozmsdk_entity_camera_c*>(scene->create_entity_wrapper(OZMSDK_ENTITY_CAMERA, i));
        ozmsdk_vec3_c o, x;
        entity->get_O(&o);
        entity->get_X(&x);
        const float hfov = entity->get_hfov() * degrees_per_radian;
        ozmsdk_scene_c::destroy_entity_wrapper(entity);
        set_position(o);
        set_from_dir(x);
        set_hfov(hfov);
        update();
        return;
    }
    const ozmsdk_vec3_c p(-51.199997f, -51.199997f, 30.72f);
    set_position(p);
    set_from_dir(-p.unit());
}

void ozmsdkut_player_c::fix_angles(float& pan, float& tilt) {
    // An angle that is not a number (an infinite pan set on the camera, a
    // mouse delta over a vanishing sensitivity) gives no direction.
    if (!std::isfinite(pan)) pan = 0;
    if (!std::isfinite(tilt)) tilt = 0;
    if (tilt < -tilt_limit) tilt = -tilt_limit;
    if (tilt > tilt_limit) tilt = tilt_limit;
    // One exact remainder instead of repeated turns: a large pan takes the
    // same time as a small one.
    pan = std::fmod(pan, full_turn);
    if (pan < 0) pan += full_turn;
    if (pan >= full_turn) pan = 0;  // a tiny negative remainder rounded up to a whole turn
}

void ozmsdkut_player_c::get_vectors(ozmsdk_vec3_c& fwd, ozmsdk_vec3_c& strf) {
    get_wfwd(fwd);
    get_strf(strf);
}
