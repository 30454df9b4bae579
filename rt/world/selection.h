#pragma once
// The selection of a real-time scene and its transform tracker: the
// selected objects with the placement each had when the current drag began,
// picking a tracker handle with a ray and dragging it to move or turn every
// selected object. Items borrow the trackables of the scene's objects, so
// the scene empties the selection before it deletes any of them.

#include <cstdint>

#include "foundation/vector.h"
#include "rt/math/vec.h"
#include "rt/scene/camera.h"
#include "rt/scene/trackable.h"
#include "rt/world/hit.h"
#include "rt/world/tracker_kind.h"

// Tracker size per unit of depth of the item along the view, so that
// trackers keep their size on screen.
constexpr float tracker_size_factor = 0.18431999f;

struct ozm_sel_t {
    int32_t bare;   // 1: a model mesh placed by a hit, 0: an entity
    int32_t kind;   // OZMSDK_ENTITY; 0 for a bare trackable
    int32_t index;  // in the kind's list; 0 for a bare trackable
    ozm_trackable_c* trackable;
    ozmsdk_vec3_c O0, X0, Y0;  // placement when the current drag began
};

class ozm_sel_c {
public:
    ozm_sel_c();

    // Appends the object unless some item already holds its trackable, and
    // sets its selected flag.
    void add(ozm_trackable_c* trackable, int32_t bare, int32_t kind, int32_t index);

    bool sel_empty() const { return items.cnt() == 0; }
    int32_t sel_cnt() const { return items.cnt(); }
    // Kind and index of the only item when it is an entity, else -1, -1.
    void sel_cur(int32_t& kind, int32_t& index) const;
    // The mean of the items' drag origins; (0, 0, 0) without items.
    void sel_center(ozmsdk_vec3_c& center) const;

    // Tracker size of an item seen by the camera: its depth along the view
    // times tracker_size_factor.
    static float tracker_size(const ozm_sel_t& item, const ozm_camera_c& camera);
    // The nearest handle of every item's tracker hit by the ray (unit
    // direction) at a distance >= 0; earlier handles and items win ties.
    void hit_test_tracker(ozmsdk_sel_hit_t& hit, const ozmsdk_vec3_c& o, const ozmsdk_vec3_c& d,
                          const ozm_camera_c& camera) const;

    // A drag: set_hit with the picked handle and the start ray, set_end
    // with each later ray (commit makes the new placement the start of the
    // next drag), clr_hit to end it.
    void tracker_set_hit(const ozmsdk_sel_hit_t& hit, const ozmsdk_vec3_c& o, const ozmsdk_vec3_c& d);
    void tracker_set_end(bool commit, const ozmsdk_vec3_c& o, const ozmsdk_vec3_c& d);
    void tracker_clr_hit();
    void tracker_set_mode(int32_t tracker) { mode = tracker; }

    ozmsdk_vec3_c axes[3];  // handle directions: the world axes
    tvector_c<ozm_sel_t> items{256};
    int32_t sel_clock = 0;  // engine clock of the last sel_set, milliseconds
    ozmsdk_sel_hit_t picked;
    int32_t mode = 0;  // OZMSDK_TRACKER
    ozmsdk_vec3_c ray0_o{0}, ray0_d{0}, ray1_o{0}, ray1_d{0};
    ozmsdk_vec3_c move{0}, angles{0}, scale{1};

private:
    void clear_step();  // move and angles zero, scale 1
};
