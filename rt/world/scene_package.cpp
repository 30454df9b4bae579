// The .OZM package of ozm_scene_c: one binary member per entity, named from
// the kind's plural key and the entity's index, then the script "scene.wrl"
// with the settings and the per-entity groups, its lines ended by CR LF.

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "foundation/file_pack.h"
#include "foundation/file_save.h"
#include "foundation/inic/inic.h"
#include "foundation/trace.h"
#include "foundation/vfile.h"
#include "rt/world/entity_kind.h"
#include "rt/world/scene.h"
#include "rt/world/skybox.h"

namespace {

constexpr const char* script_member = "scene.wrl";
constexpr int32_t package_version = 256;

// "%s_%03d.bin": the index keeps all its digits (models_1000.bin).
std::string member_name(int32_t kind, int32_t index) {
    char text[96];
    const int n = std::snprintf(text, sizeof text, "%.64s_%03d.bin", ve_short_name(kind), index);
    return std::string(text, n > 0 && n < static_cast<int>(sizeof text) ? static_cast<size_t>(n) : 0);
}

std::string group_name(int32_t kind) { return std::string(ve_short_name(kind)) + "Def"; }

void write_banner(std::FILE* f) {
    std::fputs("/////////////////////////////\n", f);
    std::fputs("// lumivexon real-time scene\n", f);
    std::fputs("// Written by lumivexon; all rights reserved.\n", f);
    std::fputs("//-------------------------//\n", f);
    std::fputs("// lumivexon\n", f);
    std::fputs("/////////////////////////////\n", f);
    std::fputs("\n", f);
}

void write_heading(std::FILE* f, const char* text) { std::fprintf(f, "//\n// %s\n//\n\n", text); }

// One member per entity, kind by kind, each written straight into the
// package. False at the first failure.
bool write_members(ozm_scene_c& scene, trace_c* trace, file_pack_writer_c& pack, std::FILE* file, bool with_radmaps) {
    for (int32_t kind = 0; kind < entity_kind_count; ++kind) {
        const int32_t n = scene.count(kind);
        if (n == 0) continue;
        trace->start(n, "Adding %d %s...", n, ve_short_name(kind));
        for (int32_t j = 0; j < n; ++j) {
            if (!pack.begin(member_name(kind, j).c_str()) || !scene.entity(kind, j)->write_bin(file, with_radmaps) ||
                !pack.end())
                return false;
            trace->step();
        }
    }
    return true;
}

// The script, with the settings, the shaders and a group per entity, its
// lines ended by LF as the writers end them.
bool write_script(ozm_scene_c& scene, std::FILE* script) {
    write_banner(script);
    std::fprintf(script, "OZMVersion %d\n\n", package_version);
    write_heading(script, "Scene properties");
    std::fputs("sceneDef\n{\n", script);
    const pblock_c* scene_blocks[] = {&scene.tonemapping, &scene.spfx, &scene.lens, &scene.vis_f,
                                      &scene.vis_e,       &scene.shd,  &scene.lvx};
    for (const pblock_c* block : scene_blocks) {
        block->save_inic(script, "\t", false);
        if (block != &scene.lvx) std::fputs("\n", script);
    }
    std::fputs("}\n\n", script);
    write_heading(script, "World properties");
    std::fputs("worldDef\n{\n", script);
    scene.skybox->write_blocks(script);
    std::fputs("}\n\n", script);
    write_heading(script, "Scene materials");
    for (size_t i = 0; i < scene.shaders.size(); ++i) {
        std::fprintf(script, "// Shader %03d\n", int(i));
        // Fails only where the package's writes do, which its error names.
        if (!scene.shaders[i]->save(script)) return false;
    }
    for (int32_t kind = 0; kind < entity_kind_count; ++kind) {
        const int32_t n = scene.count(kind);
        if (n == 0) continue;
        std::fprintf(script, "//\n// %d '%s' entities\n//\n\n", n, ve_name(kind));
        const std::string group = group_name(kind);
        for (int32_t j = 0; j < n; ++j) {
            ozm_entity_c* e = scene.entity(kind, j);
            std::fprintf(script, "// %s\n", member_name(kind, j).c_str());
            e->save_inic(script, group.c_str(), "", false);
            e->write_inic(script);
            std::fputs("}\n\n", script);
        }
        std::fputs("\n", script);
    }
    return true;
}

// The script member: written with LF line ends, read back and written
// again over itself with CR LF.
bool write_script_member(ozm_scene_c& scene, file_pack_writer_c& pack, file_save_c& save) {
    if (!pack.begin(script_member) || !write_script(scene, save.file())) return false;
    const int64_t start = pack.data_start();
    const int64_t end = save.tell();
    if (end < 0 || !save.seek(start, SEEK_SET)) return false;
    std::string lf(size_t(end - start), '\0');
    if (!save.read(lf.data(), lf.size())) return false;
    std::string crlf;
    crlf.reserve(lf.size() + lf.size() / 16);
    for (const char c : lf) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return save.seek(start, SEEK_SET) && save.write(crlf.data(), crlf.size()) && pack.end();
}

}  // namespace

bool ozm_scene_c::save(trace_c* trace, const char* path, bool with_radmaps) {
    trace->printf("Creating .OZM package...");
    trace->printf(" ");
    const auto fail = [trace, path](const char* message, const char* reason) {
        trace->error("%s %s: %s", message, path, *reason ? reason : "the file could not be written");
        trace->printf(" ");
        return false;
    };
    // The package is made whole beside path and replaces it only then: a
    // failed or killed save leaves the old one (and the next save of it
    // removes what a killed one left).
    file_save_c save(path);
    if (!save.file()) return fail("Could not create the .OZM file", save.reason());
    file_pack_writer_c pack(save);
    bool written = write_members(*this, trace, pack, save.file(), with_radmaps);
    if (written) trace->printf("Adding .WRL script...");
    written = written && write_script_member(*this, pack, save);
    // A write that failed on the way is kept as the reason first.
    if (!written) save.abandon();
    if (!written || !save.commit()) return fail("Could not write the .OZM file", pack.reason());
    trace->printf(" ");
    return true;
}

bool ozm_scene_c::load(trace_c* trace, const char* path) {
    trace->printf("Loading .OZM package...");
    trace->printf(" ");
    file_pack_c pack;
    const auto fail = [trace](const char* message, const char* detail = nullptr) {
        if (detail) {
            trace->error("%s %s", message, detail);
        } else {
            trace->error("%s", message);
        }
        trace->printf(" ");
        return false;
    };
    if (!pack.open(path, FILE_PACK_READ)) return fail("Could not open the .OZM file");
    inic_c script;
    {
        vfile_c text;
        if (!pack.extract(script_member, &text)) return fail("Could not open the .WRL script");
        // A package stands on its own: its script never reads other files.
        if (!script.load(text, trace, INIC_INCLUDES_REFUSE)) return fail("Could not parse the .WRL script");
    }
    // The package is read into a scene of its own, which this one takes
    // over only once every member has been read: a damaged package leaves
    // this scene as it was.
    ozm_scene_c loaded;
    const inic_group_c& root = script.root;

    trace->printf("Reading world properties...");
    trace->printf(" ");
    if (const inic_group_c* world = root.get_group("worldDef", 0)) loaded.skybox->read_blocks(world);

    const std::vector<const inic_statement_c*> shader_groups = root.named("shaderDef");
    trace->printf("Reading %d shaders...", int32_t(shader_groups.size()));
    trace->printf(" ");
    for (const inic_statement_c* statement : shader_groups) {
        material_c material;
        material.read_group(inic_group_c::group_of(statement));
        loaded.add_shader(material);
    }

    for (int32_t kind = 0; kind < entity_kind_count; ++kind) {
        const std::vector<const inic_statement_c*> groups = root.named(group_name(kind).c_str());
        if (groups.empty()) continue;
        trace->printf("Reading %d '%s' entities...", int32_t(groups.size()), ve_name(kind));
        for (size_t j = 0; j < groups.size(); ++j) {
            const inic_group_c* g = inic_group_c::group_of(groups[j]);
            const std::string member = member_name(kind, int32_t(j));
            vfile_c bin;
            if (!g || !pack.extract(member.c_str(), &bin)) continue;
            const int32_t index = loaded.add_entity(kind, member.c_str(), ozmsdk_vec3_c(0, 0, 0));
            if (index < 0) continue;
            ozm_entity_c* e = loaded.entity(kind, index);
            if (!e->read_bin(bin)) return fail("Could not read the damaged member", member.c_str());
            e->read_inic(g);
            e->load_inic(g);
        }
    }

    // The selection and the render link refer to the entities about to go.
    sel_clr();
    unlink_render();
    std::swap(entity_lists, loaded.entity_lists);
    std::swap(shaders, loaded.shaders);
    std::swap(terrain, loaded.terrain);
    std::swap(skybox, loaded.skybox);
    // A package loaded again keeps the cube of its environment map.
    skybox->take_cube_of(*loaded.skybox);
    std::swap(ocean, loaded.ocean);
    trace->printf("Reading scene properties...");
    trace->printf(" ");
    if (const inic_group_c* scene = root.get_group("sceneDef", 0)) {
        pblock_c* scene_blocks[] = {&tonemapping, &spfx, &lens, &vis_f, &vis_e, &shd, &lvx};
        for (pblock_c* block : scene_blocks) block->load_inic(scene);
    }
    trace->printf(" ");
    return true;
}
