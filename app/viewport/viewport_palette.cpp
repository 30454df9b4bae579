#include "app/viewport/viewport_palette.h"

#include <algorithm>
#include <functional>

#include "app/viewport/viewport_color.h"
#include "render/scene/scene.h"

bool viewport_palette_c::refresh(const lvx_scene_c* scene) {
    taken.clear();
    if (scene) {
        for (int32_t i = 0; i < scene->materials.cnt(); ++i) {
            entry_t entry{scene->materials[i], {}};
            viewport_color(entry.first, entry.second.data(), 0);
            taken.push_back(entry);
        }
    }
    std::sort(taken.begin(), taken.end(),
              [](const entry_t& a, const entry_t& b) { return std::less<const material_c*>()(a.first, b.first); });
    std::lock_guard<std::mutex> hold(lock);
    if (taken == colours) return false;
    colours.swap(taken);
    return true;
}

void viewport_palette_c::color(const material_c* material, float out[3]) const {
    out[0] = out[1] = out[2] = 1;
    std::lock_guard<std::mutex> hold(lock);
    const auto found = std::lower_bound(colours.begin(), colours.end(), material,
                                        [](const entry_t& entry, const material_c* key) {
                                            return std::less<const material_c*>()(entry.first, key);
                                        });
    if (found == colours.end() || found->first != material) return;
    for (int i = 0; i < 3; ++i) out[i] = found->second[size_t(i)];
}
