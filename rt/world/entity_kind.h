#pragma once
// The 24 kinds of entity of the real-time scene and what the rest of the
// system reads of each: its plural key (package group and member names), its
// display name, its icon cell in the 8 x 8 icon atlas and the editor flags.
// Any other kind value is "<<unknown>>". Only models, surfaces, cameras,
// lights, tags and particles have classes, so only they occur in a scene.

#include <cstdint>

#include "rt/world/entity_kind_id.h"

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
