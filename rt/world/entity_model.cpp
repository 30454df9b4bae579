/*
 * Holds a model as a list of meshes with debug and main parameter blocks, and handles compiling,
 * radmap layout, serialisation and the build onto the hal. compile sets the radmap density from
 * the total mesh area and merges the mesh boxes into the model box. It then welds each mesh and
 * computes its tangents, and lays the UV charts out in the radmap, writing each vertex's uv2.
 * read_bin parses the binary record that write_bin writes, through a bounds-checked reader, and
 * replaces the meshes only when the whole record passes its checks. build_meshes uploads the
 * radmap, if there is one, before building each mesh against it.
 */
#include "rt/world/entity_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/inic/inic_group.h"
#include "foundation/inic/inic_node.h"
#include "foundation/trace.h"
#include "foundation/vfile.h"
#include "rt/hal/hal.h"
#include "rt/world/rad_polytope.h"

namespace {

// Engine units per metre, squared: the square metres of an area.
constexpr float units_per_m2 = 1677.7216f;
// 2.44140625 is 1 / 0.4096, so multiplying a length in engine units by it gives cm.
constexpr float cm_per_unit = 2.44140625f;

// Reads little-endian values from the bytes left in a memory file.
class record_reader_c {
public:
    // Reading starts at the cursor, clamped to the size, so a cursor past the end leaves zero
    // bytes. A null buffer also leaves zero bytes.
    explicit record_reader_c(const vfile_c& file)
        : at(file.buffer + std::min(file.cursor, file.size)),
          left(file.buffer ? file.size - std::min(file.cursor, file.size) : 0) {}

    bool int32(int32_t& out) { return bytes(&out, 4); }
    // A negative n, or an n larger than what is left, fails without moving; n = 0 succeeds without
    // copying.
    bool bytes(void* out, int64_t n) {
        if (n < 0 || n > left) return false;
        if (n > 0) std::memcpy(out, at, static_cast<size_t>(n));
        at += n;
        left -= n;
        return true;
    }
    bool skip(int64_t n) {
        if (n < 0 || n > left) return false;
        at += n;
        left -= n;
        return true;
    }
    int64_t remaining() const { return left; }
    // The bytes consumed from the start of the file; read_bin stores this as the new cursor.
    int64_t used(const vfile_c& file) const { return file.size - left; }

private:
    const uint8_t* at;
    int64_t left;
};

// The size of the zero-filled gap that follows the two-int header; write_bin writes it and
// read_bin skips it.
constexpr int32_t model_reserved_bytes = 64;

}  // namespace

ozm_entity_model_c::ozm_entity_model_c() {
    blocks[MODEL_BLOCK_DEBUG].create(
        "debug", "Model debugging", this,
        {PBLOCK_TAG_BEGIN,
         PBLOCK_TAG_LABEL, "View Normals",
         MODEL_VIEW_NORMALS, "View normals", "View normals in the viewport", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_WIDTH, 24, PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         MODEL_NORMALS_LENGTH, "NLength", "Normals size", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1, PBLOCK_TAG_DEFAULT, 1.0,
             PBLOCK_TAG_RANGE, 0.01, 50.0, PBLOCK_TAG_STEP, 0.1, PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "View Pivot",
         MODEL_VIEW_PIVOT, "View pivot", "View pivot in the viewport", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_WIDTH, 24, PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         MODEL_PIVOT_LENGTH, "PLength", "Pivot size", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1, PBLOCK_TAG_DEFAULT, 5.0,
             PBLOCK_TAG_RANGE, 0.01, 50.0, PBLOCK_TAG_STEP, 0.1, PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         MODEL_TRIANGULATION, "Triangulation", "Display triangulation", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    blocks[MODEL_BLOCK_MAIN].create(
        "main", "Main properties", this,
        {PBLOCK_TAG_BEGIN,
         MODEL_DENSITY, "Density", "Radmap density", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 7, "No radmap", "64 x 64", "128 x 128", "256 x 256",
             "512 x 512", "1024 x 1024", "2048 x 2048", PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_END,
         MODEL_MATTE, "Matte", "Radmap matte", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
}

void ozm_entity_model_c::create(int32_t n) {
    meshes.clear();
    // Replaces every mesh with n new empty meshes owned by this model; n ≤ 0 leaves none.
    for (int32_t i = 0; i < n; ++i) meshes.push_back(std::make_unique<ozm_entity_model_mesh_c>(this));
}

int32_t ozm_entity_model_c::total_nv() const {
    int32_t sum = 0;
    for (const auto& m : meshes) sum += m->uvw_nv();
    return sum;
}

int32_t ozm_entity_model_c::total_nt() const {
    int32_t sum = 0;
    for (const auto& m : meshes) sum += m->uvw_nt();
    return sum;
}

int32_t ozm_entity_model_c::radmap_size() const {
    const int32_t density = std::clamp(blocks[MODEL_BLOCK_MAIN].get_int(MODEL_DENSITY), 0, 6);
    // Density 0 to 6 gives c from 32 to 2048, and c is then clamped to the range 128 to 512. For
    // example, densities 0 to 2 give 128, 3 gives 256, and 4 to 6 give 512.
    const int32_t c = 1 << (density + 5);
    return c <= 128 ? 128 : std::min(c, 512);
}

void ozm_entity_model_c::compile(trace_c*) {
    float area = 0;
    for (const auto& m : meshes) area += m->area();
    // For example, a total area of 0.16777214 × 4096 ≈ 687.2 gives a square root of 64 and a log2
    // of 6, so d = 3.
    const float d = std::ceil(std::log2(std::sqrt(area / 0.16777214f))) - 3;
    // Written so that an empty or broken model (infinite or NaN) gets 1.
    const int32_t density = d >= 6 ? 6 : d >= 1 ? static_cast<int32_t>(d) : 1;
    blocks[MODEL_BLOCK_MAIN].set_int(MODEL_DENSITY, density);
    blocks[MODEL_BLOCK_MAIN].refresh_control(MODEL_DENSITY);

    // The first mesh's box seeds the model box and each later box widens it per axis. With no
    // meshes, bbox keeps its previous value.
    for (size_t i = 0; i < meshes.size(); ++i) {
        meshes[i]->update_bbox();
        const ozmsdk_box3_c& b = meshes[i]->bbox;
        if (i == 0) {
            bbox = b;
            continue;
        }
        for (int32_t k = 0; k < 3; ++k) {
            bbox.minimum[k] = std::min(bbox.minimum[k], b.minimum[k]);
            bbox.maximum[k] = std::max(bbox.maximum[k], b.maximum[k]);
        }
    }
    // This runs after the boxes are gathered and before build_radmap_charts, so the charts are
    // found on the welded meshes.
    for (const auto& m : meshes) {
        m->weld(true, true);
        m->compute_tangents();
    }
    build_radmap_charts();
}

void ozm_entity_model_c::build_radmap_charts() {
    // Read after compile has set the density, so the layout matches the new radmap size.
    const int32_t n = radmap_size();
    std::vector<rad_component_t> charts;
    for (const auto& m : meshes) m->find_uv_charts(charts, false);
    // For each chart, the first vertex seeds the UV bounds, and each triangle adds half of its
    // edge cross product in UV and in world space. For example, UVs (0,0), (1,0), (1,1) add 0.5.
    for (rad_component_t& chart : charts) {
        const ozm_entity_model_mesh_c& m = *chart.mesh;
        bool first = true;
        for (int32_t t : chart.triangles) {
            const mdl_v_t &a = m.verts[m.tris[t].v[0]], &b = m.verts[m.tris[t].v[1]], &c = m.verts[m.tris[t].v[2]];
            for (const mdl_v_t* v : {&a, &b, &c}) {
                if (first) chart.uv_min = chart.uv_max = v->uv, first = false;
                chart.uv_min = {std::min(chart.uv_min.x, v->uv.x), std::min(chart.uv_min.y, v->uv.y)};
                chart.uv_max = {std::max(chart.uv_max.x, v->uv.x), std::max(chart.uv_max.y, v->uv.y)};
            }
            chart.uv_area += std::fabs((b.uv - a.uv) ^ (c.uv - b.uv)) / 2;
            chart.world_area += ((b.p - a.p) ^ (c.p - b.p)).length() / 2;
        }
    }
    // Fills each chart's final rectangle in texels of the n × n map; r[0], r[1] to r[2], r[3] span
    // it below.
    rad_pack_charts(charts, n);
    const float fn = static_cast<float>(n);
    for (const rad_component_t& chart : charts) {
        const ozmsdk_vec2_c d = chart.uv_max - chart.uv_min;
        const int32_t* r = chart.final;
        for (int32_t t : chart.triangles) {
            for (int32_t v : chart.mesh->tris[t].v) {
                mdl_v_t& vertex = chart.mesh->verts[v];
                // Maps the chart's UV box linearly onto its rectangle and divides by n. For
                // example, with n = 128 and rectangle (10, 20, 42, 36), a vertex at uv_max.x gets
                // (10 + 32) / 128 ≈ 0.328. An axis whose span is 1e-6 or less skips the division,
                // which keeps those vertices at the rectangle's near edge.
                float s = (vertex.uv.x - chart.uv_min.x) * static_cast<float>(r[2] - r[0]);
                float q = (vertex.uv.y - chart.uv_min.y) * static_cast<float>(r[3] - r[1]);
                if (d.x > 1e-6f) s /= d.x;
                if (d.y > 1e-6f) q /= d.y;
                vertex.uv2 = {(static_cast<float>(r[0]) + s) / fn, (static_cast<float>(r[1]) + q) / fn};
            }
        }
    }
}

// Clips every triangle of every mesh, whole, against the texels of the radmap, appending the
// fragments to out. Returns only the number added by this call.
int32_t ozm_entity_model_c::test_frag_polytope(std::vector<rad_spot_c>& out) const {
    const int32_t n = radmap_size();
    const size_t before = out.size();
    for (const auto& m : meshes) {
        for (int32_t t = 0; t < m->uvw_nt(); ++t) {
            rad_polytope_c whole;
            whole.count = 3;
            whole.st[1][0] = 1;
            whole.st[2][1] = 1;
            whole.spot.mesh = m.get();
            whole.spot.triangle = t;
            whole.clip_to_texels(out, n);
        }
    }
    return static_cast<int32_t>(out.size() - before);
}

void ozm_entity_model_c::test_frag_normals(std::vector<rad_spot_c>& fragments) const {
    for (rad_spot_c& f : fragments) {
        const mdl_tri_t& tri = f.mesh->tris[f.triangle];
        const ozmsdk_vec3_c &a = f.mesh->verts[tri.v[0]].n, &b = f.mesh->verts[tri.v[1]].n,
                            &c = f.mesh->verts[tri.v[2]].n;
        // Interpolates the vertex normals with the fragment's s, t and normalises them, turns them
        // by ilcs0, normalises again, and maps -1 to 1 onto the colour range 0 to 1. For example,
        // (0, 0, 1) becomes (0.5, 0.5, 1).
        const ozmsdk_vec3_c n = (ilcs0 * (a + (b - a) * f.s + (c - a) * f.t).unit()).unit();
        for (int32_t k = 0; k < 3; ++k) f.color[k] = 0.5f + 0.5f * n[k];
    }
}

void ozm_entity_model_c::hit_test_fine(ozmsdk_hit_t& hit, const ozmsdk_ray3_c& ray) {
    hit.clear();
    // Every mesh is tested against one shared hit, and each passes its index so the hit can record
    // which mesh was struck.
    for (size_t i = 0; i < meshes.size(); ++i) meshes[i]->hit_test(hit, ray, static_cast<int32_t>(i));
}

void ozm_entity_model_c::drop_shader(const ozmsdk_hit_t&, int32_t shader) {
    // The hit is ignored, so every mesh takes the shader.
    for (const auto& m : meshes) m->shader = shader;
}

void ozm_entity_model_c::get_info(trace_c* trace) {
    trace->printf("- %d meshes", static_cast<int32_t>(meshes.size()));
    trace->printf("- %d total vertices", total_nv());
    trace->printf("- %d total triangles", total_nt());
    // For example, a box 40.96 units wide prints as 100.0cm.
    const ozmsdk_vec3_c size = (bbox.maximum - bbox.minimum) * cm_per_unit;
    trace->printf("- %.1fcm x %.1fcm x %.1fcm", static_cast<double>(size.x), static_cast<double>(size.y),
                  static_cast<double>(size.z));
    for (size_t i = 0; i < meshes.size(); ++i) {
        const ozm_entity_model_mesh_c& m = *meshes[i];
        trace->printf(" ");
        trace->printf("[B]Mesh #%03d", static_cast<int32_t>(i));
        trace->printf(" ");
        trace->printf("- %d vertices", m.uvw_nv());
        trace->printf("- %d triangles", m.uvw_nt());
        trace->printf("- %.1f efficacy", static_cast<double>(m.efficacy));
        // For example, an area of 1677.7216 square units prints as 1.00 m^2.
        trace->printf("- %.2f m^2", static_cast<double>(m.area() / units_per_m2));
        trace->printf("- Shader: %d", m.shader);
    }
}

bool ozm_entity_model_c::write_bin(std::FILE* file, bool with_radmap) {
    // The radmap is written only when it is asked for and exists; the flag in the header tells
    // read_bin whether a radmap follows.
    const int32_t has_radmap = with_radmap && radmap ? 1 : 0;
    const int32_t head[2] = {static_cast<int32_t>(meshes.size()), has_radmap};
    const unsigned char reserved[model_reserved_bytes] = {};
    // The layout is: mesh count and flag, 64 zero bytes, each mesh's record, then optionally the
    // side and side × side texels of 12 bytes each. Chaining with && stops writing after the first
    // failure.
    bool ok = std::fwrite(head, sizeof(head), 1, file) == 1 && std::fwrite(reserved, sizeof(reserved), 1, file) == 1;
    for (const auto& m : meshes) ok = ok && m->write_bin(file);
    if (ok && has_radmap) {
        const int32_t side = radmap->w();
        const size_t bytes = static_cast<size_t>(side) * static_cast<size_t>(side) * 12;
        ok = std::fwrite(&side, 4, 1, file) == 1 && std::fwrite(radmap->buf(), 1, bytes, file) == bytes;
    }
    return ok;
}

bool ozm_entity_model_c::read_bin(vfile_c& file) {
    record_reader_c in(file);
    int32_t nm = 0, has_radmap = 0;
    // A short header returns false with the meshes and the file cursor unchanged.
    if (!in.int32(nm) || !in.int32(has_radmap) || !in.skip(model_reserved_bytes)) return false;
    // Every mesh needs at least its three counts.
    if (nm < 0 || static_cast<int64_t>(nm) * 12 > in.remaining()) return false;
    // The meshes are built in a local vector, so any failure below leaves the model as it was.
    std::vector<std::unique_ptr<ozm_entity_model_mesh_c>> read(static_cast<size_t>(nm));
    for (auto& m : read) {
        int32_t nv = 0, nt = 0, reserved = 0;
        if (!in.int32(nv) || !in.int32(nt) || !in.int32(reserved)) return false;
        // Subtracting the 12 bytes of counts already read, the rest of this mesh's record must fit
        // in what is left.
        if (nv < 0 || nt < 0 || mesh_record_bytes(nv, nt) - 12 > in.remaining()) return false;
        m = std::make_unique<ozm_entity_model_mesh_c>(this);
        m->create(nv, nt);
        // Vertices are copied raw at 64 bytes each and triangles at 12 bytes each.
        in.bytes(m->verts.data(), 64 * static_cast<int64_t>(nv));
        in.bytes(m->tris.data(), 12 * static_cast<int64_t>(nt));
        // Every triangle index must lie in 0 to nv - 1; otherwise the whole read fails.
        for (const mdl_tri_t& tri : m->tris)
            for (int32_t v : tri.v)
                if (v < 0 || v >= nv) return false;
    }
    std::unique_ptr<img_c> map;
    if (has_radmap) {
        int32_t side = 0;
        // The side must be between 1 and radmap_max_side, and its 12-byte texels must fit in what
        // is left.
        if (!in.int32(side) || side < 1 || side > radmap_max_side) return false;
        const int64_t bytes = static_cast<int64_t>(side) * side * 12;
        if (bytes > in.remaining()) return false;
        map = std::make_unique<img_c>();
        if (!map->create(side, side, OZMSDK_IMG_FORMAT_RGB32F)) return false;
        in.bytes(map->buf(), bytes);
    }
    // Committed only after every check has passed. The radmap is replaced only when the record
    // carries one, so an existing radmap survives a record without one.
    meshes = std::move(read);
    if (has_radmap) radmap = std::move(map);
    // Moves the file's cursor past exactly the bytes this record consumed.
    file.cursor = static_cast<int32_t>(in.used(file));
    return true;
}

void ozm_entity_model_c::write_inic(std::FILE* file) {
    ozm_entity_c::write_inic(file);
    // Writes one shader statement per mesh, in mesh order; read_inic pairs them back by position.
    std::fprintf(file, "\n\t// %d meshes\n", static_cast<int32_t>(meshes.size()));
    for (const auto& m : meshes) std::fprintf(file, "\tshader %d\n", m->shader);
}

void ozm_entity_model_c::read_inic(const inic_group_c* group) {
    ozm_entity_c::read_inic(group);
    // A mesh without its statement keeps its shader.
    const std::vector<const inic_statement_c*> statements = group->named("shader");
    // The i-th statement goes to the i-th mesh; statements beyond the mesh count are ignored.
    for (size_t i = 0; i < meshes.size() && i < statements.size(); ++i) {
        const inic_statement_c* statement = statements[i];
        // A statement whose first value is not a single int or float atom sets shader 0.
        int32_t shader = 0;
        if (statement->value_count() > 0 && statement->value(0)->component_count() == 1) {
            if (const inic_atom_c* atom = statement->value(0)->atom(0)) {
                if (atom->kind == INIC_INT) shader = atom->int_value;
                // Truncated; a float beyond the int range gives 0.
                if (atom->kind == INIC_FLOAT && std::fabs(atom->float_value) < 2147483520.0f)
                    shader = static_cast<int32_t>(atom->float_value);
            }
        }
        meshes[i]->shader = shader;
    }
}

bool ozm_entity_model_c::save_radmap(const char* path, int32_t format) const {
    // With no radmap, nothing is written and the call reports success.
    if (!radmap) return true;
    img_c copy;
    // Works on a copy, converting to RGB32F and then to the requested format, so the model's
    // radmap is untouched. The copy is flipped vertically before it is saved.
    if (!copy.copy(*radmap) || !copy.convert(OZMSDK_IMG_FORMAT_RGB32F) || !copy.convert(format)) return false;
    copy.flip_v();
    return copy.save(path, 100);
}

bool ozm_entity_model_c::build_meshes(hal_c& hal) {
    // Reset first, so that a model without a radmap builds its meshes with -1.
    radmap_tex = -1;
    if (radmap) {
        img_c rgba;
        if (!rgba.copy(*radmap) || !rgba.convert(OZMSDK_IMG_FORMAT_RGBA32F)) return false;
        // A negative texture id from the hal is treated as failure.
        radmap_tex = hal.add_texture(&rgba, true, 0);
        if (radmap_tex < 0) return false;
    }
    // The first mesh that fails stops the build; the meshes built before it and the uploaded
    // texture are left in place.
    for (const auto& m : meshes)
        if (!m->build(hal, radmap_tex)) return false;
    return true;
}
