// Reading scene files. Top-level groups are found by name, so their order
// does not matter; materials are read before frames so that objects find
// theirs. Relative paths resolve against the scene's folder; the process's
// current directory is left alone.

#include <string>
#include <unordered_set>

#include "foundation/inic/inic.h"
#include "foundation/path.h"
#include "foundation/trace.h"
#include "render/engine/kernel.h"
#include "render/material/map.h"
#include "render/material/material.h"
#include "render/material/submap.h"
#include "render/material/submap_bitmap.h"
#include "render/scene/custom_map.h"
#include "render/scene/frame.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"

namespace {

// An active bitmap whose file could not be read renders the placeholder:
// one warning per path, however many maps use it.
class missing_textures_c {
public:
    explicit missing_textures_c(trace_c* trace) : trace(trace) {}

    void check(const lvx_map_c& map) {
        if (!trace || !map.active()) return;
        const auto* bitmap = dynamic_cast<const lvx_submap_bitmap_c*>(map.submap.get());
        if (!bitmap || bitmap->loaded) return;
        const char* path = bitmap->blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH);
        if (*path && reported.insert(path).second)
            trace->warning("Texture %s could not be read: shown as a placeholder", path);
    }
    void check(const pblock_c& block) {
        for (int32_t i = 0; i < block.value_count(); ++i) {
            const pvalue_c* value = block.value(i);
            if (value->custom == &custom_map && value->custom_data)
                check(*static_cast<const lvx_map_c*>(value->custom_data));
        }
    }

private:
    trace_c* trace;
    std::unordered_set<std::string> reported;
};

void read_materials(lvx_scene_c& scene, const inic_group_c& root, const char* folder, trace_c* trace) {
    for (inic_statement_c* statement : root.statements) {
        if (!statement->is_named("materialDef") || !statement->value_count()) continue;
        const inic_group_c* group = statement->value(0)->group;
        if (!group) continue;
        // A group without a name line is a material of its own, even when
        // an earlier one ended up with the placeholder's name.
        const char* name = group->get_string("name", nullptr);
        material_c* material = name ? scene.get_material(name) : nullptr;
        if (!material) {
            material = new material_c;
            scene.add_material(material);
        }
        if (!material->read_group(group) && trace)
            trace->warning("Material %s read only in part", material->blocks[MATERIAL_BLOCK_PARAMS].text(PARAMS_NAME));
        material->for_each_map([folder](lvx_map_c& map) { map.submap->expand_path(folder); });
    }
}

}  // namespace

bool lvx_scene_c::load(const char* path, trace_c* trace) {
    inic_c text;
    if (!path || !text.load(path, trace)) {
        if (trace) trace->error("Could not read scene file %s", path ? path : "");
        return false;
    }
    const inic_group_c& root = text.root;
    const str_c folder = path_get_directory(path);

    pblock_c* const blocks[] = {&kernels[0]->settings, &kernels[1]->settings, &export_block,
                                &output_block, &render_block, &ozm_block, &sky_block,
                                &environment_block, &background_block, &reflection_block};
    for (pblock_c* block : blocks) block->load_inic(&root);
    const auto* resolution = static_cast<const lvx_resolution_c*>(output_block.custom_data(OUTPUT_RESOLUTION));
    if (trace && resolution && !resolution->read_problem.empty())
        trace->warning("%s", resolution->read_problem.c_str());
    tonemap.read_group(root);
    if (const inic_group_c* sky = root.get_group("atmosphereDef", 0)) {
        atmosphere.load_group(sky);
        atmosphere.update();
    }
    read_materials(*this, root, folder.c_str(), trace);
    missing_textures_c missing(trace);
    for (const pblock_c* block : blocks) missing.check(*block);
    for (material_c* material : materials) material->for_each_map([&missing](lvx_map_c& map) { missing.check(map); });

    const int32_t flag = export_block.get_int(EXPORT_FLAG);
    for (inic_statement_c* statement : root.statements) {
        if (!statement->is_named("frameDef")) continue;
        const inic_group_c* group = statement->value_count() ? statement->value(0)->group : nullptr;
        add_frame()->read_group(group, frames.cnt() - 1, folder.c_str(), flag, trace);
    }
    if (!frames.cnt()) {
        if (trace) trace->error("Scene file %s holds no frame", path);
        return false;
    }
    lvx_frame_c* frame = current();
    if (!frame) {
        current_frame = 0;
        frame = current();
    }
    if (!frame->activate()) {
        if (trace) trace->error("%s", frame->error.c_str());
        return false;
    }
    return true;
}
