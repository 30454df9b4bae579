#pragma once
// Makes the entity object of a kind.

#include <cstdint>

class ozm_entity_c;

// A new default entity of the kind's class, owned by the caller; null for
// a kind without a class here (every kind but cameras, lights, tags,
// particles, models and surfaces).
ozm_entity_c* create_by_kind(int32_t kind);
