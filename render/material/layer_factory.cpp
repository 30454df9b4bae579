/*
 * Maps a layer type id to a newly built layer. Any id other than emitter or group, unknown ones
 * included, gets a basic layer.
 */
#include "render/material/layer_factory.h"

#include "render/material/layer_basic.h"
#include "render/material/layer_emitter.h"
#include "render/material/layer_group.h"

std::unique_ptr<layer_c> create_layer(int32_t type) {
    switch (type) {
    case LAYER_EMITTER: return std::make_unique<layer_emitter_c>();
    case LAYER_GROUP: return std::make_unique<layer_group_c>();
    default: return std::make_unique<layer_basic_c>();
    }
}
