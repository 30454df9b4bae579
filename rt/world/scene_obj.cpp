// The OBJ export of ozm_scene_c: the models in world space, one vertex
// number per mesh vertex used for position, texture and normal alike.

#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/file_save.h"
#include "foundation/trace.h"
#include "rt/world/entity_model.h"
#include "rt/world/entity_plain.h"
#include "rt/world/exchange_messages.h"
#include "rt/world/model_mesh.h"
#include "rt/world/scene.h"

namespace {

// Names come from files; groups are built in 512-byte areas.
constexpr size_t name_size = 512;

// A name as one line of the file: scene scripts allow line breaks in names,
// which would start lines of their own (faces, material libraries), so
// every control character becomes "_".
void one_line_name(const char* name, char (&out)[name_size]) {
    // The name is cut to at most 511 bytes plus its terminator, so a longer name from a file still
    // fits the buffer.
    std::snprintf(out, sizeof out, "%s", name);
    for (char* c = out; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) *c = '_';
}

// Writes OBJ text to an open file; `scale` applies only to positions, and `first_uv` picks `uv`
// over `uv2` for texture lines.
class obj_writer_c {
public:
    obj_writer_c(std::FILE* f, float scale, bool first_uv) : file(f), scale(scale), first_uv(first_uv) {}

    // One line with its CR LF.
    template <typename A, typename... R>
    void line(const char* format, A first, R... rest) {
        // Every line ends in CR LF added here, so format strings carry no newline of their own.
        std::fprintf(file, format, first, rest...);
        std::fputs("\r\n", file);
    }
    void text(const char* line_text) {
        std::fputs(line_text, file);
        std::fputs("\r\n", file);
    }
    void line() { std::fputs("\r\n", file); }
    // A blank line, the formatted comment, another blank line; the overload below does the same
    // with a count.
    void comment_block(const char* format, const char* what) {
        line();
        line(format, what);
        line();
    }
    void comment_block(const char* format, int32_t count) {
        line();
        line(format, count);
        line();
    }

    // World space as the OBJ axes: (x, z, -y); "0 - y" so that a zero
    // never prints as -0.
    void positions(const ozm_entity_model_mesh_c& mesh) {
        mdl_v_t w;
        for (int32_t i = 0; i < mesh.uvw_nv(); ++i) {
            mesh.vertex_to_world(i, w);
            // Example: world point (1, 2, 3) at scale 2 prints "v 2.000000 6.000000 -4.000000".
            line("v %.6f %.6f %.6f", w.p.x * scale, w.p.z * scale, (0 - w.p.y) * scale);
        }
    }
    void texture_coordinates(const ozm_entity_model_mesh_c& mesh) {
        // One texture line per vertex, in the same order as the positions, so a vertex's position
        // and texture share one number; the third coordinate is always 0.
        for (const mdl_v_t& v : mesh.verts) {
            const ozmsdk_vec2_c& uv = first_uv ? v.uv : v.uv2;
            line("vt %.6f %.6f %.6f", uv.x, uv.y, 0.0);
        }
    }
    void normals(const ozm_entity_model_mesh_c& mesh) {
        mdl_v_t w;
        for (int32_t i = 0; i < mesh.uvw_nv(); ++i) {
            mesh.vertex_to_world(i, w);
            // Normals get the same axis swap as positions but no scale.
            line("vn %.6f %.6f %.6f", w.n.x, w.n.z, 0 - w.n.y);
        }
    }
    void faces(const ozm_entity_model_mesh_c& mesh, int64_t base) {
        for (const mdl_tri_t& t : mesh.tris) {
            // OBJ numbers count from 1 across the whole file, so `base` (vertices already written)
            // is added. Example: after a 30-vertex mesh, local vertex 0 becomes 31, used alike for
            // v, vt and vn.
            const long long a = t.v[0] + base + 1, b = t.v[1] + base + 1, c = t.v[2] + base + 1;
            line("f %lld/%lld/%lld %lld/%lld/%lld %lld/%lld/%lld", a, a, a, b, b, b, c, c, c);
        }
    }
    // `g` and `o` take the same name; each group gets the next smoothing number, from 1 upward.
    void group(const char* name, int32_t smoothing) {
        line("g %s", name);
        line("o %s", name);
        line("s %d", smoothing);
    }

    std::FILE* file;
    float scale;
    bool first_uv;
};

}  // namespace

bool ozm_scene_c::save_obj(trace_c* trace, const char* path, float scale, bool per_mesh_groups, bool first_uv) {
    const int32_t models = count(OZMSDK_ENTITY_MODEL);
    // With no model, nothing is opened and false is returned.
    if (models == 0) return false;
    file_save_c save(path);
    std::FILE* file = save.file();
    if (!file) return false;
    obj_writer_c out(file, scale, first_uv);
    const char* dashes = "# -------------------------------------";
    out.text(dashes);
    out.text("# lumivexon OBJ export, by the lumivexon developers");
    out.line("# Build date: %s", __DATE__);
    out.text("# All rights reserved.");
    out.text("# lumivexon");
    out.text(dashes);
    out.line();

    const auto model_at = [this](int32_t i) {
        return static_cast<ozm_entity_model_c*>(entity(OZMSDK_ENTITY_MODEL, i));
    };
    // Progress steps: one per mesh with per-mesh groups, else one per model, matching the
    // `trace->step()` calls below.
    int32_t steps = models;
    if (per_mesh_groups) {
        steps = 0;
        for (int32_t i = 0; i < models; ++i) steps += static_cast<int32_t>(model_at(i)->meshes.size());
    }
    msg_saving(trace, ".OBJ");
    msg_proc_geom(trace, ".OBJ", steps);

    // Running count of vertices written so far, shared by both paths; kept 64-bit since it sums
    // over every mesh of every model.
    int64_t base = 0;
    int32_t smoothing = 0;
    for (int32_t i = 0; i < models; ++i) {
        const ozm_entity_model_c& model = *model_at(i);
        char name[name_size];
        one_line_name(model.blocks[0].text(ENTITY_NAME), name);
        if (per_mesh_groups) {
            for (size_t k = 0; k < model.meshes.size(); ++k) {
                const ozm_entity_model_mesh_c& mesh = *model.meshes[k];
                char group[name_size];
                // Example: model "Tri", mesh 0 gives "Tri_mesh_000".
                std::snprintf(group, sizeof group, "%s_mesh_%03d", name, static_cast<int>(k));
                out.text("g");
                out.comment_block("# %s vertices to come", group);
                out.positions(mesh);
                out.texture_coordinates(mesh);
                out.comment_block("# %d texture vertices", mesh.uvw_nv());
                out.normals(mesh);
                out.comment_block("# %d vertex normals", mesh.uvw_nv());
                out.group(group, ++smoothing);
                out.comment_block("# %s faces to come", group);
                out.faces(mesh, base);
                out.comment_block("# %d faces", mesh.uvw_nt());
                base += mesh.uvw_nv();
                trace->step();
            }
            // The per-mesh path has written this model whole; the whole-model path below is
            // skipped.
            continue;
        }
        out.text("g");
        out.comment_block("# %s vertices to come", name);
        // All positions of all meshes come first, then all texture lines, then all normals, each
        // in mesh order, so one number still indexes the three lists alike.
        for (const auto& mesh : model.meshes) out.positions(*mesh);
        out.comment_block("# %d vertices", model.total_nv());
        for (const auto& mesh : model.meshes) out.texture_coordinates(*mesh);
        out.comment_block("# %d texture vertices", model.total_nv());
        for (const auto& mesh : model.meshes) out.normals(*mesh);
        out.comment_block("# %d vertex normals", model.total_nv());
        out.group(name, ++smoothing);
        out.line();
        out.line("# %s faces to come", name);
        // Faces follow in the same mesh order, `base` moving past each mesh's vertices so its
        // faces point into its own block.
        for (const auto& mesh : model.meshes) {
            out.faces(*mesh, base);
            base += mesh->uvw_nv();
        }
        out.line("# %d faces", model.total_nt());
        trace->step();
    }
    // The result is that of the commit, which is the only point where the file is finished.
    return save.commit();
}
