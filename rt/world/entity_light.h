#pragma once
// A light of the real-time scene (kind 8). The real-time lighting treats
// every light as a point at its origin; "Type", "Length" and "Radius" only
// shape the wireframe that the helper pass draws around it.

#include <cstdint>

#include "rt/world/entity.h"
#include "rt/world/entity_kind.h"

enum LIGHT_BLOCK : int32_t { LIGHT_BLOCK_DEBUG = 1, LIGHT_BLOCK_MAIN = 2 };
enum LIGHT_DEBUG_VALUE : int32_t { LIGHT_WIREFRAME = 0 };
enum LIGHT_MAIN_VALUE : int32_t { LIGHT_MODE = 0, LIGHT_TYPE = 1, LIGHT_LENGTH = 2, LIGHT_RADIUS = 3, LIGHT_POWER = 4 };
enum LIGHT_MODE_KIND : int32_t { LIGHT_STATIC_ONLY = 0, LIGHT_STATIC_AND_DYNAMIC = 1, LIGHT_DYNAMIC_ONLY = 2 };
enum LIGHT_TYPE_KIND : int32_t { LIGHT_OMNI = 0, LIGHT_DIRECTIONAL = 1, LIGHT_CONE = 2, LIGHT_AREA = 3 };

// The wireframe of a light, about its origin along its axes X, Y, Z.
enum LIGHT_SHAPE : int32_t {
    LIGHT_SHAPE_NONE = 0,      // "Wireframe" off
    LIGHT_SHAPE_CIRCLES = 1,   // three circles of radius in the XY, XZ and YZ planes
    LIGHT_SHAPE_CYLINDER = 2,  // a cylinder of length and radius
    LIGHT_SHAPE_CONE = 3,      // a cone of length and radius
    LIGHT_SHAPE_RECT = 4,      // a rectangle of radius in the XY plane and a line of length along -Z
};

struct light_wire_t {
    LIGHT_SHAPE shape;
    float length, radius;  // engine units
};

class ozm_entity_light_c : public ozm_entity_c {
public:
    ozm_entity_light_c();

    int32_t block_count() const override { return 3; }
    int32_t type_id() const override { return OZMSDK_ENTITY_LIGHT; }

    // By "Type": omnidirectional and directional lights keep a fixed size,
    // a cone (also for any unknown type) and an area light take "Length"
    // and "Radius"; nothing when "Wireframe" is off.
    light_wire_t wireframe() const;
    // The wireframe in yellow through the engine's helper, depth-tested.
    void render_helper(ozm_engine_c* engine, int value) override;
};
