#include "app/viewport/os_main.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/doc.h"
#include "app/lx.h"
#include "app/trace_win32.h"
#include "app/viewport/viewport_art.h"
#include "app/viewport/viewport_band.h"
#include "app/viewport/viewport_batch.h"
#include "app/viewport/viewport_page.h"
#include "app/viewport/viewport_pick.h"
#include "app/viewport/viewport_quads.h"
#include "app/viewport/viewport_shaders.h"
#include "app/viewport/viewport_sky.h"
#include "app/viewport/viewport_view.h"
#include "ozmsdk_camera.h"
#include "ozmsdk_engine.h"
#include "ozmsdk_hal.h"
#include "ozmsdk_helper.h"
#include "ozmsdk_img.h"
#include "ozmsdk_scene.h"
#include "ozmsdk_trace.h"
#include "render/engine/engine.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"
#include "ui/theme.h"

namespace {

// The quads are six vertices drawn in order.
constexpr uint16_t quad_indices[6] = {0, 1, 2, 3, 4, 5};

// The document's render scene; null before a scene is loaded.
lvx_scene_c* render_scene_of(lx_c* app) {
    lx_doc_c* doc = app ? app->doc() : nullptr;
    lvx_engine_c* engine = doc ? doc->engine() : nullptr;
    return engine ? &engine->scene() : nullptr;
}

// A texture from an embedded TGA file; -1 when it does not decode.
int32_t embedded_texture(ozmsdk_hal_c& hal, ozmsdk_img_c& image, const char* name, const uint8_t* bytes,
                         int32_t size) {
    const int32_t texture = image.load_memory(name, size, bytes) ? hal.add_texture(&image, false) : -1;
    image.destroy();
    return texture;
}

// The shader in its full form, else in the form this compiler takes; the
// render log says what is drawn without.
int32_t shader(ozmsdk_hal_c& hal, const viewport_shader_text_t& text, trace_c* log, bool& full) {
    return viewport_make_shader(
        text,
        [&](const char* name, const char* vertex, const char* fragment, const char* header) {
            return hal.add_shader(name, vertex, nullptr, fragment, header);
        },
        log, full);
}

template <class F>
void for_each_mesh(const lvx_object_c& object, F&& visit) {
    for (list_node_t* node = object.meshes.first; node; node = node->next)
        visit(**static_cast<lvx_mesh_c**>(node->data));
}

// The import's counted steps (materials, objects, cameras) into the
// window's start progress.
class progress_trace_c : public ozmsdk_trace_c {
public:
    explicit progress_trace_c(viewport_start_progress_c& to) : progress(to) {}
    void start(int total_steps, const char*) override { progress.start_steps(total_steps); }
    void step() override { progress.step(); }

private:
    viewport_start_progress_c& progress;
};

}  // namespace

os_main_c::os_main_c(lx_c* app, lx_viewport_c* window)
    : ozmsdk_os_section_c("main"), app(app), window(window), own_link(app) {}

viewport_link_c<lx_c>& os_main_c::link() { return window ? window->link : own_link; }

os_main_c::~os_main_c() = default;

void os_main_c::load() {
    ozmsdk_engine_c* e = engine();
    const auto use = link().use();
    lx_c* application = use.get();
    e->add_pending_cmd("set sync  30");
    e->add_pending_cmd("set decals 0");
    e->add_pending_cmd("set axes   0");

    ozmsdk_hal_c hal(e);
    ozmsdk_img_c image;
    tex_compass = embedded_texture(hal, image, "compass.tga", viewport_compass_tga, viewport_compass_tga_size);
    tex_crosshair =
        embedded_texture(hal, image, "crosshair.tga", viewport_crosshair_tga, viewport_crosshair_tga_size);
    tex_focus = embedded_texture(hal, image, "focus.tga", viewport_focus_tga, viewport_focus_tga_size);

    {
        std::lock_guard<std::recursive_mutex> hold(player_lock);
        camera_setup(render_scene_of(application));
    }

    trace_c* log = application ? &application->log() : nullptr;
    bool full = true;
    sh_shaded = shader(hal, viewport_shaded_shader, log, full);
    sh_linear = shader(hal, viewport_linear_shader, log, full);
    sh_flat = shader(hal, viewport_flat_shader, log, flat_textured);
    wire_state = hal.add_rasterizer_state(OZMSDK_CULL_FRONT, OZMSDK_FILL_WIREFRAME);

    // Stream 0, 32-bit floats: position, then texture coordinates.
    const ozmsdk_format_desc_t mesh[] = {{0, 1, 0, 3}, {0, 2, 0, 2}, {0, 2, 0, 3}};
    const ozmsdk_format_desc_t colour[] = {{0, 1, 0, 3}, {0, 2, 0, 3}};
    const ozmsdk_format_desc_t quad[] = {{0, 1, 0, 3}, {0, 2, 0, 2}};
    format_mesh = hal.add_vertex_format(mesh, 3, -1);
    format_colour = hal.add_vertex_format(colour, 2, -1);
    format_quad = hal.add_vertex_format(quad, 2, -1);

    vertices.assign(viewport_batch_floats, 0.0f);
    indices.assign(viewport_batch_indices, 0);

    // The ray-traced back end draws a scene of its own: the document's file.
    if (!e->running_dx9() && application && application->doc() && application->doc()->scene_loaded()) {
        if (window) window->start_progress.enter(viewport_start_stage_t::reading);
        viewport_start_progress_c unseen;
        progress_trace_c progress(window ? window->start_progress : unseen);
        preview = std::make_unique<ozmsdk_scene_c>();
        if (!preview->load_lvx(&progress, application->doc()->name())) preview.reset();
        // Its first frame converts it and builds the render's tree.
        if (window && preview) window->start_progress.enter(viewport_start_stage_t::preparing);
    }
}

void os_main_c::unload() {
    ozmsdk_hal_c hal(engine());
    for (int32_t* texture : {&tex_compass, &tex_crosshair, &tex_focus}) {
        if (*texture >= 0) hal.del_texture(*texture);
        *texture = -1;
    }
    std::vector<float>().swap(vertices);
    std::vector<uint16_t>().swap(indices);
    preview.reset();
}

void os_main_c::begin_frame() {
    std::lock_guard<std::recursive_mutex> hold(player_lock);
    player.update();
    engine()->set_camera(&player, engine()->viewport_w(), engine()->viewport_h());
}

void os_main_c::transition() {
    std::lock_guard<std::recursive_mutex> hold(player_lock);
    const auto use = link().use();
    if (use.was_cut()) {
        // Left running by a page that has gone: the "exit" it queued is out
        // of reach with the document, so the engine ends itself.
        if (!exit_queued) engine()->add_pending_cmd("exit");
        exit_queued = true;
        return;
    }
    if (lx_c* application = use.get(); application && application->doc()) application->doc()->run_actions(true);
    // The window takes the section, and shows in place of the page's note,
    // once a frame presented shows the scene (on the ray-traced back end,
    // once enough of the render is in it); the tools and commands never see
    // a player before its camera is set up.
    if (window && !handed_over && engine()->shows_scene()) {
        handed_over = true;
        window->section.store(this, std::memory_order_release);
        PostMessageA(window->hwnd, LX_WM_VIEWPORT_STATE, 0, 0);
    }
}

bool os_main_c::exchange_camera(bool fetch) {
    if (fetch) {
        std::lock_guard<std::recursive_mutex> hold(player_lock);
        camera_setup(render_scene_of(link().use().get()));
        return true;
    }
    ozmsdkut_player_ve_c copy = player_copy();
    ozmsdk_vec3_c position, forward, right;
    copy.get_pos(position);
    copy.get_wfwd(forward);
    copy.get_strf(right);
    return viewport_hold_view(render_scene_of(app), position, forward, right, copy.target());
}

ozmsdkut_player_ve_c os_main_c::player_copy() {
    std::lock_guard<std::recursive_mutex> hold(player_lock);
    return player;
}

void os_main_c::camera_setup(const lvx_scene_c* scene) {
    // The 3D window's client area; without that window, the engine's.
    RECT client{0, 0, engine()->viewport_w(), engine()->viewport_h()};
    if (window && window->hwnd) GetClientRect(window->hwnd, &client);
    const viewport_view_t view =
        viewport_fetch_view(scene, client.right - client.left, client.bottom - client.top);
    window_size[0] = view.window_w;
    window_size[1] = view.window_h;
    render_size[0] = view.render_w;
    render_size[1] = view.render_h;
    player.init(view.position, view.direction, view.target, view.hfov);
}

void os_main_c::render_frame() {
    ozmsdk_engine_c* e = engine();
    const bool dx9 = e->running_dx9();
    // The scene is read for the whole frame, and nothing else of the
    // application.
    const auto use = link().use();
    lvx_scene_c* scene = render_scene_of(use.get());
    const bool sky = dx9 && scene && window && window->show_sky.load(std::memory_order_relaxed);

    ozmsdk_hal_c hal(e);
    const ozmsdk_vec4_c background(theme_color_r(2) / 255.0f, theme_color_g(2) / 255.0f, theme_color_b(2) / 255.0f, 1);
    hal.clear(!sky, true, &background, 1.0f);
    if (!dx9 && preview) {
        e->render_scene(preview.get());
        if (window && !preview_rendering) window->start_progress.enter(viewport_start_stage_t::first_picture);
        preview_rendering = true;
    }
    if (sky) draw_sky();
    draw_objects(scene, e->clk());
    if (dx9 && window && window->focus_plane.load(std::memory_order_relaxed)) draw_focus_plane();
    // The rose is a picture: not without its texture.
    if (dx9 && flat_textured) draw_compass();
}

void os_main_c::draw_sky() {
    ozmsdk_hal_c hal(engine());
    ozmsdk_mat4_c mvp0;
    engine()->get_mvp0(mvp0);
    hal.reset();
    hal.set_shader(sh_linear);
    hal.set_vertex_format(format_colour);
    hal.set_shader_constant_4x4f("mvp", &mvp0);
    hal.set_blend_state(hal.bnd_put());
    hal.set_depth_state(hal.dep_no_test());
    hal.apply();
    // The sky as the GUI thread last handed it over.
    if (!window->atmosphere.dome(vertices.data())) return;
    viewport_sky_strip(indices.data());
    hal.draw_linear(vertices.data(), indices.data(), viewport_sky_draw_floats);
}

void os_main_c::material_state(const lvx_scene_c* scene) {
    ozmsdk_hal_c hal(engine());
    // The sun as the GUI thread last handed it over; without a window
    // (tests of the section alone) as it stands.
    std::array<double, 3> sun{};
    if (window) {
        sun = window->atmosphere.sun_dir();
    } else if (scene) {
        std::copy_n(scene->atmosphere.sun_dir, 3, sun.begin());
    }
    const ozmsdk_vec4_c ldir{float(sun[0]), float(sun[1]), float(sun[2]), 1};
    const ozmsdk_vec4_c white(1, 1, 1, 1);
    hal.reset();
    hal.set_shader(sh_shaded);
    hal.set_shader_constant_4f("ldir", &ldir);
    hal.set_shader_constant_4f("diff", &white);
    hal.set_texture("grid", engine()->tex_uvgrid(), hal.smp_bilinr_w());
    hal.set_vertex_format(format_mesh);
    hal.set_blend_state(hal.bnd_put());
    hal.apply();
}

void os_main_c::draw_triangles(const lvx_mesh_c& mesh) {
    if (!engine()->running_dx9()) return;  // the immediate draws are Direct3D 9's alone
    ozmsdk_hal_c hal(engine());
    viewport_batch_mesh(mesh, vertices.data(), indices.data(),
                        [&](int32_t floats) { hal.draw_normal(vertices.data(), indices.data(), floats); });
}

void os_main_c::draw_objects(lvx_scene_c* scene, int clock) {
    if (!scene) return;
    // A render's animation or the frame commands may change the frame
    // meanwhile, releasing the meshes drawn here.
    std::lock_guard<std::mutex> hold(scene->frame_mutex);
    const lvx_frame_c* frame = scene->current();
    if (!frame) return;
    ozmsdk_hal_c hal(engine());
    ozmsdk_mat4_c mvp, mvpb;
    engine()->get_mvp(mvp);
    engine()->get_mvpb(mvpb);
    const float pulse = float((std::cos(clock / 100.0) + 1) / 2);
    const ozmsdk_vec4_c highlight(pulse, pulse, 0, 1);
    const lvx_object_c* selected = window ? window->selected.load(std::memory_order_relaxed) : nullptr;

    material_state(scene);
    for (int32_t i = 0; i < frame->objects.cnt(); ++i) {
        const lvx_object_c& object = *frame->objects[i];
        // The rows as the GUI thread last handed them over; without a
        // window (tests of the section alone) as they stand.
        const viewport_object_view_t view = window ? window->object_views.view(&object) : viewport_object_view_of(object);
        const int32_t mode = view.mode;
        if (mode == 0) continue;  // Hide
        for_each_mesh(object, [&](const lvx_mesh_c& mesh) {
            float rgb[3] = {1, 1, 1};
            if (window) window->palette.color(mesh.material, rgb);
            const ozmsdk_vec4_c diff(rgb[0], rgb[1], rgb[2], 1);
            hal.set_shader_constant_4f("diff", &diff);
            hal.set_shader_constant_4x4f("mvp", &mvp);
            hal.set_rasterizer_state(mode == 1 ? wire_state : hal.ras_cull_front());
            hal.apply();
            draw_triangles(mesh);
            if (&object == selected) {
                // A yellow wire overlay that pulses, drawn a little nearer.
                hal.set_shader_constant_4x4f("mvp", &mvpb);
                hal.set_shader_constant_4f("diff", &highlight);
                hal.set_rasterizer_state(wire_state);
                hal.apply();
                draw_triangles(mesh);
            }
        });
        if (view.normals_length > 0) {
            draw_normals(object, view.normals_length);
            material_state(scene);
        }
        if (view.pivot_length > 0) {
            ozmsdk_helper_c helper(engine());
            const float (&p)[3][3] = view.pivot;
            const ozmsdk_vec3_c o{p[0][0], p[0][1], p[0][2]};
            const ozmsdk_vec3_c x{p[1][0], p[1][1], p[1][2]};
            const ozmsdk_vec3_c y{p[2][0], p[2][1], p[2][2]};
            helper.draw_pivot(&o, &x, &y, view.pivot_length);
            material_state(scene);
        }
    }
}

void os_main_c::draw_normals(const lvx_object_c& object, float length) {
    ozmsdk_helper_c helper(engine());
    // Red along each corner's u tangent, green along its v tangent, blue
    // along its shading normal.
    for (int axis = 0; axis < 3; ++axis) {
        helper.begin_lines(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f, 1.0f);
        for_each_mesh(object, [&](const lvx_mesh_c& mesh) {
            const mesh_geometry_t g = viewport_mesh_geometry(mesh);
            for (int32_t f = 0; f < g.face_count; ++f) {
                const mesh_face_t& face = g.faces[f];
                for (int c = 0; c < 3; ++c) {
                    const mesh_vertex_t& v = g.vertices[face.vertex_index[c]];
                    const double* d = axis == 0 ? v.tangent_u : axis == 1 ? v.tangent_v : face.normal[c];
                    const ozmsdk_vec3_c p{float(v.position[0]), float(v.position[1]), float(v.position[2])};
                    const ozmsdk_vec3_c dir{float(d[0]), float(d[1]), float(d[2])};
                    helper.draw_line(&p, &dir, length);
                }
            }
        });
        helper.end_lines();
    }
}

void os_main_c::flat_state(ozmsdk_hal_c& hal, const ozmsdk_mat4_c& mvp, const ozmsdk_vec4_c& col, int32_t texture,
                           int32_t sampler) {
    hal.reset();
    hal.set_shader(sh_flat);
    hal.set_shader_constant_4x4f("mvp", &mvp);
    hal.set_shader_constant_4f("col", &col);
    hal.set_texture("grid", texture, sampler);
    hal.set_vertex_format(format_quad);
    hal.set_blend_state(hal.bnd_bnd());
}

void os_main_c::draw_focus_plane() {
    ozmsdk_hal_c hal(engine());
    ozmsdk_vec3_c p, fwd, strf, lift;
    player.get_pos(p);
    player.get_wfwd(fwd);
    player.get_strf(strf);
    player.get_lift(lift);
    float quad[viewport_quad_floats];
    viewport_focus_quad(p, fwd, strf, lift, player.target(), quad);
    ozmsdk_mat4_c mvp;
    engine()->get_mvp(mvp);
    flat_state(hal, mvp, ozmsdk_vec4_c(1, 1, 1, 0.35f), tex_focus, hal.smp_linear_w());
    hal.apply();
    hal.draw_flat(quad, quad_indices, viewport_quad_floats);
}

void os_main_c::draw_compass() {
    ozmsdk_engine_c* e = engine();
    ozmsdk_hal_c hal(e);
    // A fixed eye looking along +X sees the rose on the ground ahead.
    ozmsdk_camera_c eye;
    eye.set_position(ozmsdk_vec3_c(-1.55f, 0, 0));
    eye.set_from_dir(ozmsdk_vec3_c(1, 0, 0));
    e->set_camera(&eye, e->viewport_w(), e->viewport_h());
    ozmsdk_mat4_c m;
    e->get_mvp(m);
    ozmsdk_vec3_c forward;
    player.get_wfwd(forward);
    float quad[viewport_quad_floats];
    viewport_compass_quad(forward, quad);
    flat_state(hal, m, ozmsdk_vec4_c(1, 1, 1, 0.65f), tex_compass, hal.smp_linear_c());
    hal.set_depth_state(hal.dep_no_test());
    hal.apply();
    hal.draw_flat(quad, quad_indices, viewport_quad_floats);
    e->set_camera(&player, e->viewport_w(), e->viewport_h());
}

void os_main_c::render_hud() {
    ozmsdk_hal_c hal(engine());
    const int32_t w = window_size[0], h = window_size[1];
    hal.set_hud_projection(0, 0, w, h);
    const viewport_band_t band = viewport_band(w, h, render_size[0], render_size[1]);
    const viewport_rect_t& o = band.outer;
    const viewport_rect_t& i = band.inner;
    // A strip around the frame: outer and inner corners in turn, closed.
    const ozmsdk_vec2_c strip[10] = {
        {float(o.x0), float(o.y0)}, {float(i.x0), float(i.y0)}, {float(o.x1), float(o.y0)},
        {float(i.x1), float(i.y0)}, {float(o.x1), float(o.y1)}, {float(i.x1), float(i.y1)},
        {float(o.x0), float(o.y1)}, {float(i.x0), float(i.y1)}, {float(o.x0), float(o.y0)},
        {float(i.x0), float(i.y0)},
    };
    const ozmsdk_vec4_c band_colour(1, 1, 1, 0.2f);
    hal.draw_plain(OZMSDK_PRIM_TRIANGLE_STRIP, strip, 10, hal.bnd_bnd(), hal.dep_no_test(), &band_colour);

    const float cx = float(w / 2), cy = float(h / 2);
    const ozmsdk_hal_vt_t sight[4] = {
        {cx - 16, cy - 16, 0, 0}, {cx + 16, cy - 16, 1, 0}, {cx - 16, cy + 16, 0, 1}, {cx + 16, cy + 16, 1, 1}};
    const ozmsdk_vec4_c sight_colour(1, 1, 1, 0.8f);
    hal.draw_textured(OZMSDK_PRIM_TRIANGLE_STRIP, sight, 4, tex_crosshair, hal.smp_nearst_c(), hal.bnd_bnd(),
                      hal.dep_no_test(), &sight_colour);
}
