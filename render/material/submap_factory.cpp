/*
 * Turns a submap type id into a new submap of that kind through a switch. Each case builds the
 * class with its blocks at their defaults. Every other id falls to the default case and gives a
 * bitmap.
 */
#include "render/material/submap_factory.h"

#include "render/material/submap_bitmap.h"
#include "render/material/submap_checker.h"
#include "render/material/submap_colorgen.h"
#include "render/material/submap_dirt.h"
#include "render/material/submap_gradient.h"
#include "render/material/submap_noise.h"
#include "render/material/submap_rotation.h"

std::unique_ptr<lvx_submap_c> new_submap(int32_t type) {
    switch (type) {
    case SUBMAP_CHECKER: return std::make_unique<lvx_submap_checker_c>();
    case SUBMAP_NOISE: return std::make_unique<lvx_submap_noise_c>();
    case SUBMAP_ROTATION: return std::make_unique<lvx_submap_rotation_c>();
    case SUBMAP_GRADIENT: return std::make_unique<lvx_submap_gradient_c>();
    case SUBMAP_DIRT: return std::make_unique<lvx_submap_dirt_c>();
    case SUBMAP_COLORGEN: return std::make_unique<lvx_submap_colorgen_c>();
    default: return std::make_unique<lvx_submap_bitmap_c>();
    }
}
