#pragma once
// How the viewport shows each object of the scene's current frame: its
// "Viewport" mode, its normals and pivot helpers with their lengths and the
// pivot's origin and axes. The
// rows belong to the GUI thread, whose panels edit them in place; the
// engine thread reads what the GUI thread took from them and handed over
// here. Platform-neutral.

#include <cstdint>
#include <vector>

#include "app/viewport/viewport_handover.h"

class lvx_object_c;
class lvx_scene_c;

struct viewport_object_view_t {
    int32_t mode = 0;  // viewport_mode: 0 Hide, 1 Wireframe, 2 Solid mesh
    float normals_length = 0;  // 0: normals not shown
    float pivot_length = 0;    // 0: pivot not shown
    float pivot[3][3] = {};    // origin, X axis, Y axis
    bool operator==(const viewport_object_view_t&) const = default;
};

// The view the object's rows give now: on the thread that owns them.
viewport_object_view_t viewport_object_view_of(const lvx_object_c& object);

class viewport_object_views_c {
public:
    // The GUI thread: takes the view of each object of the scene's current
    // frame and hands the set over when it differs from the one held. True
    // when it handed a new set over. The frame is read under the scene's
    // frame lock, which the engine thread holds while it draws: refresh
    // does not wait for it, but keeps the set held and is called again (the
    // window's timer does, every 20 ms).
    bool refresh(lvx_scene_c* scene);
    // Any thread: the object's view at the last hand-over; an object that
    // was not in the frame then is hidden.
    viewport_object_view_t view(const lvx_object_c* object) const;

private:
    using views_t = viewport_handover_c<lvx_object_c, viewport_object_view_t>;
    std::vector<views_t::entry_t> taken;  // refresh's scratch, the GUI thread's alone
    views_t views;
};
