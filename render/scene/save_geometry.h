#pragma once
// Which meshes a scene save writes into the companion files beside the
// scene text.

#include <cstdint>

enum SAVE_GEOMETRY : int32_t {
    SAVE_GEOMETRY_NONE = 0,    // text only; the companion files stay as they are
    SAVE_GEOMETRY_ALL = 1,     // every object's meshes
    SAVE_GEOMETRY_MOVING = 2,  // only the meshes of objects flagged "Moving"
    // None when the companion files beside the text hold the scene's
    // geometry as it is (lvx_scene_c::text_alone_fits, read as the save
    // finishes), checked again when the text is put in place; else every
    // object's.
    SAVE_GEOMETRY_NEEDED = 3,
};
