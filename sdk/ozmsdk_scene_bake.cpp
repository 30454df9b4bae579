// The scene's radiance-map baking from fragments coloured elsewhere.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/vector.h"
#include "ozmsdk_scene.h"
#include "render/frame/frame.h"
#include "rt/world/entity_model.h"
#include "rt/world/rad_gather.h"
#include "rt/world/scene.h"
#include "sdk/sdk_guard.h"

namespace {

using fragments_t = tvector_c<rad_spot_c>;

// The channels whose values are data rather than light: shown through the
// display curve, so stored in the map as linear values again.
bool stored_linear(int channel) {
    return channel == FRAME_CHANNEL_NORMAL || channel == FRAME_CHANNEL_OBJECT_ID ||
           channel == FRAME_CHANNEL_MATERIAL_ID || channel == FRAME_CHANNEL_AO;
}

color3_t frame_color(const frame_c& frame, int channel, int32_t i) {
    const int32_t w = frame.width(), h = frame.height();
    if (w < 1 || channel < 0 || channel >= FRAME_CHANNEL_COUNT || i / w >= h) return {0, 0, 0};
    const auto c = FRAME_CHANNEL(channel);
    return c == FRAME_CHANNEL_AO ? frame.get_scalar(c, i % w, i / w) : frame.get_color(c, i % w, i / w);
}

color3_t normal_color(const rad_spot_c& fragment) {
    std::vector<rad_spot_c> one{fragment};
    fragment.mesh->model->test_frag_normals(one);
    return {one[0].color[0], one[0].color[1], one[0].color[2]};
}

void color_fragments(fragments_t& fragments, const frame_c* frame, int channel, bool normals) {
    const bool curve = normals || stored_linear(channel);
    for (int32_t i = 0; i < fragments.cnt(); ++i) {
        rad_spot_c& f = fragments[i];
        const color3_t c = normals ? normal_color(f) : frame_color(*frame, channel, i);
        for (int k = 0; k < 3; ++k) f.color[k] = curve ? std::pow(std::clamp(c[k], 0.0f, 1.0f), 2.2f) : c[k];
    }
}

// Each model in list order takes the run of fragments of its meshes that
// starts at the cursor.
void splat_runs(const ozm_scene_c& scene, const fragments_t& fragments) {
    int32_t k = 0;
    for (int32_t m = 0; m < scene.count(OZMSDK_ENTITY_MODEL); ++m) {
        auto* model = static_cast<ozm_entity_model_c*>(scene.entity(OZMSDK_ENTITY_MODEL, m));
        int32_t end = k;
        while (end < fragments.cnt() && fragments[end].mesh->model == model) ++end;
        if (end > k && model->radmap) rad_gather_frags(*model->radmap, fragments, k, end);
        k = end;
    }
}

}  // namespace

void ozmsdk_scene_c::test_frag_gather(void* fragments, void* frame, int channel, bool normals) {
    const auto* s = static_cast<const ozm_scene_c*>(internal);
    auto* list = static_cast<fragments_t*>(fragments);
    const auto* buffer = static_cast<const frame_c*>(frame);
    if (!s || !list || (!normals && !buffer)) return;
    sdk_guarded([&] {
        color_fragments(*list, buffer, channel, normals);
        splat_runs(*s, *list);
    });
}
