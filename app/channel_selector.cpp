/*
 * Maps a channel-list entry to the frame channel it develops: entry 0 and anything outside the
 * list give the colour mix.
 */
#include "app/channel_selector.h"

const char* const lx_channel_entries[LX_CHANNEL_ENTRY_COUNT] = {
    "Color channel",       "Alpha channel", "Normals channel", "Object ID channel", "Material ID channel",
    "Matte channel",       "Depth channel", "Mask channel",    "Velocity channel",  "AO channel",
};

FRAME_CHANNEL lx_channel_of_entry(int32_t entry) {
    if (entry < 1 || entry >= LX_CHANNEL_ENTRY_COUNT) return FRAME_CHANNEL_LAYER0;
    // The list runs in channel order from alpha, so entry 1 is alpha and entry 6 is alpha + 5.
    return static_cast<FRAME_CHANNEL>(FRAME_CHANNEL_ALPHA + entry - 1);
}
