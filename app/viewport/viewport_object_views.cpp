/*
 * Takes each object's view from rows the GUI thread owns and passes it to the engine thread
 * through a handover keyed by object address. refresh rebuilds the whole set from the current
 * frame, and view looks one object up. Neither call ever blocks on the engine's draw.
 */
#include "app/viewport/viewport_object_views.h"

#include <mutex>

#include "app/viewport/viewport_pick.h"
#include "app/viewport/viewport_view.h"
#include "render/scene/frame.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"

viewport_object_view_t viewport_object_view_of(const lvx_object_c& object) {
    const pblock_c& rows = object.blocks[OBJECT_BLOCK_OBJECT];
    viewport_object_view_t view;
    view.mode = viewport_mode(object);
    if (rows.limited_int(OBJECT_VIEW_NORMALS))
        view.normals_length = float(rows.limited_float(OBJECT_NLENGTH) * viewport_units_per_cm);
    if (rows.limited_int(OBJECT_VIEW_PIVOT))
        view.pivot_length = float(rows.limited_float(OBJECT_PLENGTH) * viewport_units_per_cm);
    for (int i = 0; i < 3; ++i) {
        view.pivot[0][i] = float(object.O[i]);
        view.pivot[1][i] = float(object.X[i]);
        view.pivot[2][i] = float(object.Y[i]);
    }
    return view;
}

bool viewport_object_views_c::refresh(lvx_scene_c* scene) {
    taken.clear();
    if (scene) {
        std::unique_lock<std::mutex> hold(scene->frame_mutex, std::try_to_lock);
        // A draw holds the frame. The held set stays as it was, and the next timer tick tries
        // again.
        if (!hold.owns_lock()) return false;
        if (const lvx_frame_c* frame = scene->current()) {
            for (int32_t i = 0; i < frame->objects.cnt(); ++i)
                taken.emplace_back(frame->objects[i], viewport_object_view_of(*frame->objects[i]));
        }
    }
    // A null scene hands over an empty set, which hides every object.
    return views.hand_over(taken);
}

viewport_object_view_t viewport_object_views_c::view(const lvx_object_c* object) const {
    viewport_object_view_t found;
    // An object that is not found keeps the default view: mode 0, hidden, with no helpers.
    views.find(object, found);
    return found;
}
