/*
 * Maps each entity kind constant to a newly allocated default object of its class.
 */
#include "rt/world/entity_factory.h"

#include "rt/world/entity_camera.h"
#include "rt/world/entity_light.h"
#include "rt/world/entity_model.h"
#include "rt/world/entity_plain.h"
#include "rt/world/entity_surface.h"

ozm_entity_c* create_by_kind(int32_t kind) {
    switch (kind) {
        case OZMSDK_ENTITY_CAMERA: return new ozm_entity_camera_c;
        case OZMSDK_ENTITY_LIGHT: return new ozm_entity_light_c;
        case OZMSDK_ENTITY_TAG: return new ozm_entity_tag_c;
        case OZMSDK_ENTITY_PARTICLES: return new ozm_entity_particles_c;
        case OZMSDK_ENTITY_MODEL: return new ozm_entity_model_c;
        case OZMSDK_ENTITY_SURFACE: return new ozm_entity_surface_c;
        // Every other kind, and any unknown number, returns null, so callers must check before
        // use.
        default: return nullptr;
    }
}
