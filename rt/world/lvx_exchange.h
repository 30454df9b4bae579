#pragma once
// What both directions between the real-time scene and render scenes
// share: the format word of their progress lines, the size names are cut
// to, and the copies of rows whose blocks differ in the two models.

#include <cstddef>
#include <cstdint>

class pblock_c;

constexpr const char* lvx_exchange_format = "LUMIVEXON";
// Entity and object names come from files; they are cut to this area.
constexpr size_t lvx_exchange_name_size = 512;

// A value written and its control refreshed.
void lvx_put_int(pblock_c& block, int32_t value, int32_t v);
void lvx_put_float(pblock_c& block, int32_t value, float v);
// The target row's map becomes a copy of the source row's; nothing when
// either row holds no map.
void lvx_copy_map(pblock_c& to, int32_t to_value, const pblock_c& from, int32_t from_value);
// Lens (a diameter below 1 becomes 35), diaphragm, "Auto-focus", "Target
// dist", "Use Z-Clip", "Z-Clip", "Shutter speed" and "ISO film" between a
// camera entity's blocks and a render camera's, whose values sit at the
// same places. The two switches arrive as 0 or 1.
void lvx_copy_camera_values(pblock_c& to_optics, pblock_c& to_exposure, const pblock_c& from_optics,
                            const pblock_c& from_exposure);
