#pragma once
// The Context page's channel selector: which frame channel each of its
// entries develops.

#include <cstdint>

#include "render/frame/frame_format.h"

inline constexpr int32_t LX_CHANNEL_ENTRY_COUNT = 10;
// "Color channel" (the light-layer mix), then the auxiliary channels from
// alpha to ambient occlusion.
extern const char* const lx_channel_entries[LX_CHANNEL_ENTRY_COUNT];

// The channel an entry develops; the colour channel for an entry that is
// not in the list (none selected).
FRAME_CHANNEL lx_channel_of_entry(int32_t entry);
