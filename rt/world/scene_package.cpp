// The .OZM package of ozm_scene_c: one binary member per entity, named from
// the kind's plural key and the entity's index, then the script "scene.wrl"
// with the settings and the per-entity groups, its lines ended by CR LF.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/file_pack.h"
#include "foundation/inic/inic.h"
#include "foundation/os.h"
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

// A name beside path that nothing has yet, created empty, so two saves in
// the same folder, at once or one after the other, never share a
// temporary. Each thread draws from a generator of its own. Empty when none
// can be made.
std::string create_temporary(const std::string& path) {
    thread_local std::mt19937_64 random(std::random_device{}() ^
                                        uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int32_t attempt = 0; attempt < 16; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
        const std::string name = path + suffix;
        if (os_create_new_file(name.c_str())) return name;
    }
    return {};
}

void remove_file(const std::string& path) {
    if (!path.empty()) std::remove(path.c_str());
}

// The temporaries of one save, removed whatever the outcome.
struct temporaries_t {
    std::string package, script, member;
    ~temporaries_t() {
        remove_file(package);
        remove_file(script);
        remove_file(member);
    }
};

// The script as written (LF line ends) copied to out with CR LF line ends.
bool copy_with_crlf(const std::string& in, const std::string& out) {
    std::FILE* src = std::fopen(in.c_str(), "rb");
    if (!src) return false;
    std::FILE* dst = std::fopen(out.c_str(), "wb");
    if (!dst) {
        std::fclose(src);
        return false;
    }
    bool ok = true;
    for (int c; ok && (c = std::fgetc(src)) != EOF;) {
        if (c == '\n') ok = std::fputc('\r', dst) != EOF;
        if (ok) ok = std::fputc(c, dst) != EOF;
    }
    ok = !std::ferror(src) && ok;
    std::fclose(src);
    return std::fclose(dst) == 0 && ok;
}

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

}  // namespace

bool ozm_scene_c::save(trace_c* trace, const char* path, bool with_radmaps) {
    trace->printf("Creating .OZM package...");
    trace->printf(" ");
    const auto fail = [trace](const char* message) {
        trace->error("%s", message);
        trace->printf(" ");
        return false;
    };
    temporaries_t temp;
    temp.script = create_temporary(path);
    if (temp.script.empty()) return fail("Could not create the .WRL script");
    temp.member = create_temporary(path);
    temp.package = create_temporary(path);
    if (temp.member.empty() || temp.package.empty()) return fail("Could not create the .OZM file");
    file_pack_c pack;
    if (!pack.open(temp.package.c_str(), FILE_PACK_CREATE)) return fail("Could not create the .OZM file");
    std::FILE* script = std::fopen(temp.script.c_str(), "wb");
    if (!script) return fail("Could not create the .WRL script");

    write_banner(script);
    std::fprintf(script, "OZMVersion %d\n\n", package_version);
    write_heading(script, "Scene properties");
    std::fputs("sceneDef\n{\n", script);
    const pblock_c* scene_blocks[] = {&tonemapping, &spfx, &lens, &vis_f, &vis_e, &shd, &lvx};
    for (const pblock_c* block : scene_blocks) {
        block->save_inic(script, "\t", false);
        if (block != &lvx) std::fputs("\n", script);
    }
    std::fputs("}\n\n", script);
    write_heading(script, "World properties");
    std::fputs("worldDef\n{\n", script);
    skybox->write_blocks(script);
    std::fputs("}\n\n", script);
    write_heading(script, "Scene materials");
    bool members_ok = true;
    for (size_t i = 0; i < shaders.size() && members_ok; ++i) {
        std::fprintf(script, "// Shader %03d\n", int(i));
        members_ok = shaders[i]->save(script);
        if (!members_ok) trace->error("Could not write shader %d", int(i));
    }

    for (int32_t kind = 0; kind < entity_kind_count && members_ok; ++kind) {
        const int32_t n = count(kind);
        if (n == 0) continue;
        trace->start(n, "Adding %d %s...", n, ve_short_name(kind));
        std::fprintf(script, "//\n// %d '%s' entities\n//\n\n", n, ve_name(kind));
        const std::string group = group_name(kind);
        for (int32_t j = 0; j < n && members_ok; ++j) {
            const std::string member = member_name(kind, j);
            ozm_entity_c* e = entity(kind, j);
            std::fprintf(script, "// %s\n", member.c_str());
            e->save_inic(script, group.c_str(), "", false);
            e->write_inic(script);
            std::fputs("}\n\n", script);
            members_ok = e->save_bin(temp.member.c_str(), with_radmaps) &&
                         pack.add(member.c_str(), temp.member.c_str());
            if (!members_ok) trace->error("Could not add %s", member.c_str());
            trace->step();
        }
        std::fputs("\n", script);
    }
    const bool script_ok = std::fflush(script) == 0 && !std::ferror(script);
    const bool script_closed = std::fclose(script) == 0;
    if (!members_ok) return fail("Could not write the .OZM file");
    trace->printf("Adding .WRL script...");
    // The member temporary is free again: it takes the script with CR LF.
    if (!script_ok || !script_closed || !copy_with_crlf(temp.script, temp.member) ||
        !pack.add(script_member, temp.member.c_str()))
        return fail("Could not write the .WRL script");
    // On the disk before it takes the package's name.
    const bool pack_closed = !std::ferror(pack.file) && os_sync_file(pack.file);
    pack.close();
    if (!pack_closed) return fail("Could not write the .OZM file");
    if (!os_replace_file(temp.package.c_str(), path)) return fail("Could not write the .OZM file");
    temp.package.clear();  // now the package itself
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
