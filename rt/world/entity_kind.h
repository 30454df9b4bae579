#pragma once
// The 24 kinds of entity of the real-time scene and what the rest of the
// system reads of each: its plural key (package group and member names), its
// display name, its icon cell in the 8 x 8 icon atlas and the editor flags.
// Any other kind value is "<<unknown>>". Only models, surfaces, cameras,
// lights, tags and particles have classes, so only they occur in a scene.

#include <cstdint>

enum OZMSDK_ENTITY : int32_t {
    OZMSDK_ENTITY_DECAL = 0,
    OZMSDK_ENTITY_ROAD = 1,
    OZMSDK_ENTITY_CLOUD = 2,
    OZMSDK_ENTITY_PLANT = 3,
    OZMSDK_ENTITY_FLOCK = 4,
    OZMSDK_ENTITY_MODEL = 5,
    OZMSDK_ENTITY_SURFACE = 6,
    OZMSDK_ENTITY_CAMERA = 7,
    OZMSDK_ENTITY_LIGHT = 8,
    OZMSDK_ENTITY_TAG = 9,
    OZMSDK_ENTITY_GEOMETRY = 10,
    OZMSDK_ENTITY_BRUSH = 11,
    OZMSDK_ENTITY_PARTICLES = 12,
    OZMSDK_ENTITY_SOUND = 13,
    OZMSDK_ENTITY_BILLBOARD = 14,
    OZMSDK_ENTITY_PATH = 15,
    OZMSDK_ENTITY_VEHICLE = 16,
    OZMSDK_ENTITY_CLOTH = 17,
    OZMSDK_ENTITY_ROPE = 18,
    OZMSDK_ENTITY_ANCHOR = 19,
    OZMSDK_ENTITY_FLUID = 20,
    OZMSDK_ENTITY_FOG = 21,
    OZMSDK_ENTITY_SCRIPT = 22,
    OZMSDK_ENTITY_TRIGGER = 23,
};

constexpr int32_t entity_kind_count = 24;

const char* ve_short_name(int32_t kind);  // "models", "lights" ...
const char* ve_name(int32_t kind);        // "Model", "Light" ...
int32_t ve_icon_cell(int32_t kind);       // an unknown kind: the value itself
bool ve_has_icon(int32_t kind);           // false for models and surfaces only
bool ve_resource(int32_t kind);           // false for decals, roads, cameras and tags
bool ve_draggable(int32_t kind);  // false for models, surfaces, sounds, vehicles and scripts
// The editor flag word, for the programs that use the SDK; 0 for an
// unknown kind.
int32_t ve_protection(int32_t kind);
// True when the path's extension is the kind's resource extension, in any
// case; false for kinds without one.
bool ve_resource_ext(int32_t kind, const char* path);
