#pragma once
// The entity kinds that hold nothing beyond the common block and the frame:
// tags (markers placed in the scene) and particle emitters.

#include "rt/world/entity.h"
#include "rt/world/entity_kind.h"

class ozm_entity_tag_c : public ozm_entity_c {
public:
    int32_t type_id() const override { return OZMSDK_ENTITY_TAG; }
};

class ozm_entity_particles_c : public ozm_entity_c {
public:
    int32_t type_id() const override { return OZMSDK_ENTITY_PARTICLES; }
};
