#pragma once
// The animation bar's label: "Frame %d of %d".

#include <cstdint>

#include "app/context_placement.h"

// The 0-based frame shown 1-based, kept within the count (a scene without
// frames counts as one).
lx_label_text_t lx_frame_label(int32_t frame, int32_t count);
