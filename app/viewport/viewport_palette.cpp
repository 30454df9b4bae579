/*
 * Collects each scene material's layer-0 viewport colour into a reused list and hands it over,
 * while lookups start from white and keep it for a material absent from the handed-over set.
 */
#include "app/viewport/viewport_palette.h"

#include "app/viewport/viewport_color.h"
#include "render/scene/scene.h"

bool viewport_palette_c::refresh(const lvx_scene_c* scene) {
    // Cleared first, so a null scene hands over an empty set.
    taken.clear();
    if (scene) {
        for (int32_t i = 0; i < scene->materials.cnt(); ++i) {
            colours_t::entry_t entry{scene->materials[i], {}};
            viewport_color(entry.first, entry.second.data(), 0);
            taken.push_back(entry);
        }
    }
    return colours.hand_over(taken);
}

void viewport_palette_c::color(const material_c* material, float out[3]) const {
    std::array<float, 3> found{1, 1, 1};
    colours.find(material, found);
    for (int i = 0; i < 3; ++i) out[i] = found[size_t(i)];
}
