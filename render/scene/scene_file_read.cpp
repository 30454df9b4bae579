// Reading scene files. Top-level groups are found by name, so their order
// does not matter; materials are read before frames so that objects find
// theirs. Relative paths are read from the scene's folder and stay as
// written; the process's current directory is left alone.

#include "foundation/inic/inic.h"
#include "foundation/path.h"
#include "foundation/trace.h"
#include "render/engine/kernel.h"
#include "render/material/map.h"
#include "render/material/material.h"
#include "render/material/submap.h"
#include "render/scene/companion_files.h"
#include "render/scene/frame.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"
#include "render/scene/scene_maps.h"
#include "render/scene/unreadable_textures.h"

namespace {

void read_materials(lvx_scene_c& scene, const inic_group_c& root, trace_c* trace) {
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
    }
}

}  // namespace

bool lvx_scene_c::load(const char* path, trace_c* trace, progress_c* progress) {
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
    read_materials(*this, root, trace);
    // Archives write the maps' paths below the scene's folder ("maps/..."),
    // and a picture may simply lie beside the scene.
    for_all_scene_maps(*this, [&folder](lvx_map_c& map) { map.submap->set_folder(folder.c_str()); });
    if (trace) warn_unreadable_textures(*this, *trace);

    const int32_t flag = export_block.get_int(EXPORT_FLAG);
    for (inic_statement_c* statement : root.statements) {
        if (!statement->is_named("frameDef")) continue;
        const inic_group_c* group = statement->value_count() ? statement->value(0)->group : nullptr;
        add_frame()->read_group(group, frames.cnt() - 1, folder.c_str(), flag, trace);
    }
    // The companion files the frames read are those of this text's save.
    companion_folder.set(folder.empty() ? "." : folder.c_str());
    companion_stamp.set(root.get_string("companions", ""));
    // The stamp goes into the names of the files read.
    if (!companion_stamp.empty() && !is_companion_stamp(companion_stamp.c_str(), companion_stamp.length())) {
        if (trace) trace->error("Scene file %s names its companion files by \"%s\", which is no save's stamp",
                                path ? path : "", companion_stamp.c_str());
        return false;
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
    if (!frame->activate(progress)) {
        if (trace) trace->error("%s", frame->error.c_str());
        return false;
    }
    return true;
}
