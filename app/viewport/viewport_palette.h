#pragma once
// The colours the viewport shades a scene's meshes with, one per material
// (viewport_color of layer 0). The materials belong to the GUI thread, whose
// editor changes their layers and rows in place; the engine thread never
// reads them: the GUI thread takes their colours and hands them over here,
// and the engine thread looks colours up by material. Platform-neutral.

#include <array>
#include <cstdint>
#include <vector>

#include "app/viewport/viewport_handover.h"

class lvx_scene_c;
class material_c;

class viewport_palette_c {
public:
    // The thread that owns the scene's materials: takes the colour of each
    // and hands the set over when it differs from the one held (no scene:
    // none). True when it handed a new set over.
    bool refresh(const lvx_scene_c* scene);
    // Any thread: the colour the material had at the last hand-over; white
    // for a material that was not in the scene then.
    void color(const material_c* material, float out[3]) const;

private:
    using colours_t = viewport_handover_c<material_c, std::array<float, 3>>;
    std::vector<colours_t::entry_t> taken;  // refresh's scratch, the owning thread's alone
    colours_t colours;
};
