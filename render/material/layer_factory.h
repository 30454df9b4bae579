#pragma once
// Makes a layer of a LAYER_TYPE with its blocks at their defaults.

#include <cstdint>
#include <memory>

#include "render/material/layer.h"

// LAYER_EMITTER and LAYER_GROUP by id, a basic layer for every other id.
// No BRDF until its first update, no listener.
std::unique_ptr<layer_c> create_layer(int32_t type);
