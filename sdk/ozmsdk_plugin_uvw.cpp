/*
 * Gives UVW mapper plug-ins a standard configuration block and planar projection helpers. The
 * block holds a Use scale check and a Scale spinner in centimetres on one row, and in the second
 * layout an alignment combo. The getters and setters reach these by fixed value index, so they
 * depend on the order in which scale_row and the layouts add them. get_scale turns the two scale
 * values into scene units, and the projections map points onto two axes in units of that scale.
 */
#include <cstdio>
#include <iterator>

#include "ozmsdk_camera.h"
#include "ozmsdk_plugin.h"
#include "ozmsdk_trace.h"
#include "ozmsdk_uvwable.h"
#include "rt/world/planar_mapping.h"
#include "sdk/sdk_guard.h"

namespace {

// Ids follow the order of the add_ calls: the check 0, the spinner 1, the combo 2. The first
// layout has no value 2, so reading it gives 0, which is camera alignment.
enum cfg_value : int { use_scale_value = 0, scale_value = 1, align_value = 2 };

// Entry 0 follows the camera, and entries 1 to 3 are handed to planar_axes by index.
const char* alignments[] = {"Camera alignment", "X axis", "Y axis", "Z axis"};

// The "Use scale" and "Scale" row, units on the scale, in place of what the
// block held.
void scale_row(ozmsdk_pblock_c& cfg, const char* description) {
    // Destroyed first, so calling either layout again replaces the block instead of adding to it.
    cfg.destroy();
    cfg.create("params", description, nullptr);
    cfg.begin_row();
    cfg.add_check("Use scale", "Use non-metric scale", false);
    cfg.add_spinner("Scale", "Mapping scale", 100.0f, 0.1f, 1000.0f, 1.0f);
    cfg.end_row();
    // The units go on value 1, the Scale spinner.
    cfg.set_units(scale_value, "cm");
}

}  // namespace

void ozmsdk_ve_plugin_uvw_c::init_default_pblock_cfg_0(const char* description) {
    scale_row(cfg, description);
    // Loads the defaults; before a reset the tests read values as 0.
    cfg.reset();
}

void ozmsdk_ve_plugin_uvw_c::init_default_pblock_cfg_1(const char* description) {
    scale_row(cfg, description);
    cfg.add_combo("Alignment", "Mapping alignment", 0, int(std::size(alignments)),
                  alignments);
    cfg.reset();
}

void ozmsdk_ve_plugin_uvw_c::set_cfg_use_scale(bool on) { cfg.set_bool(use_scale_value, on); }

bool ozmsdk_ve_plugin_uvw_c::get_cfg_use_scale() { return cfg.get_bool(use_scale_value); }

void ozmsdk_ve_plugin_uvw_c::set_cfg_scale(float cm) { cfg.set_float(scale_value, cm); }

float ozmsdk_ve_plugin_uvw_c::get_cfg_scale() { return cfg.get_float(scale_value); }

void ozmsdk_ve_plugin_uvw_c::set_cfg_align(int alignment) { cfg.set_int(align_value, alignment); }

int ozmsdk_ve_plugin_uvw_c::get_cfg_align() { return cfg.get_int(align_value); }

// With Use scale off the result is 40.96 whatever Scale holds; with it on the result follows the
// centimetres, 50 giving 20.48.
float ozmsdk_ve_plugin_uvw_c::get_scale() { return planar_mapping_scale(get_cfg_use_scale(), get_cfg_scale()); }

void ozmsdk_ve_plugin_uvw_c::planar_proj(ozmsdk_vec2_c* out, ozmsdk_vec3_c* p, ozmsdk_vec3_c* origin,
                                         ozmsdk_vec3_c* u, ozmsdk_vec3_c* v) {
    *out = planar_project(*p, *origin, *u, *v, get_scale());
}

void ozmsdk_ve_plugin_uvw_c::planar_proj(ozmsdk_uvwable_c* mesh, int t, ozmsdk_vec3_c* origin, ozmsdk_vec3_c* u,
                                         ozmsdk_vec3_c* v, ozmsdk_mat4_c* m) {
    // An out-of-range triangle is ignored, and so is any corner outside the vertex list.
    if (!mesh || t < 0 || t >= mesh->uvw_nt()) return;
    ozmsdk_t_t triangle;
    mesh->uvw_t(t, &triangle);
    const int vertices = mesh->uvw_nv();
    // The scale is read once for all three corners.
    const float scale = get_scale();
    for (int corner : {triangle.a, triangle.b, triangle.c}) {
        if (corner < 0 || corner >= vertices) continue;
        ozmsdk_v_t vertex;
        mesh->uvw_v(corner, &vertex);
        // Each corner is moved by m before projection and its uv written back, so a vertex shared
        // by several triangles keeps the last projection made.
        ozmsdk_vec2_c uv = planar_project(*m * vertex.p, *origin, *u, *v, scale);
        mesh->uvw_set_uv(corner, &uv);
    }
}

void ozmsdk_ve_plugin_uvw_c::get_align_vectors(ozmsdk_camera_c* camera, ozmsdk_vec3_c* u, ozmsdk_vec3_c* v) {
    // planar_axes returns true once it has set u and v, as for alignment 2. Otherwise the camera's
    // strafe and lift vectors are used, and with no camera the method returns without them.
    if (planar_axes(get_cfg_align(), *u, *v) || !camera) return;
    camera->get_strf(*u);
    camera->get_lift(*v);
}

void ozmsdk_ve_plugin_uvw_c::msg_generating(ozmsdk_trace_c* trace, int n) {
    if (!trace) return;
    // display_name is a client override, so it is fetched under sdk_guarded with an empty
    // fallback.
    const char* name = sdk_guarded<const char*>("", [this] { return display_name(); });
    char title[256];
    // The name is an argument to %s, so a % in it prints as it stands, and snprintf cuts a title
    // longer than 255 characters.
    std::snprintf(title, sizeof title, "Applying %s UVW mapper...", name ? name : "");
    sdk_guarded([&] { trace->start(n, title); });
}
