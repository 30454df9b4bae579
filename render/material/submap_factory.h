#pragma once
// Makes a submap of a type id with every block at its default. Each kind is
// a default-constructible class that builds its own blocks, declared in a
// header of its own: submap_bitmap.h (lvx_submap_bitmap_c), submap_checker.h,
// submap_noise.h, submap_rotation.h, submap_gradient.h, submap_dirt.h and
// submap_colorgen.h (lvx_submap_checker_c ... lvx_submap_colorgen_c).

#include <cstdint>
#include <memory>

#include "render/material/submap.h"

// Ids without a class of their own (SUBMAP_RAMP, anything outside the
// table) give a bitmap, whose type id is SUBMAP_BITMAP.
std::unique_ptr<lvx_submap_c> new_submap(int32_t type);
