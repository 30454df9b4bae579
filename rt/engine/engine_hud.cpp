// The engine's heads-up display: text from the font atlas, rectangles,
// budget bars and the panels chosen by hud_flags, all 2-D through the HAL.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "rt/engine/engine_names.h"
#include "rt/engine/ozm_engine.h"
#include "rt/hal/hal_wnd_layout.h"
#include "rt/hal/rtrt/hal_rtrt.h"
#include "rt/hal/rtrt/hal_rtrt_frame.h"
#include "rt/world/entity_kind.h"
#include "rt/world/scene.h"

namespace {

// Draws the engine's 2-D overlay. render_hud first runs the current section's own HUD and sets the
// virtual HUD projection. It then calls each panel whose hud_flags bit is set, draws decals and
// axes unless their NO bits are set, and draws the console last while it is open or fading. Each
// panel formats its lines with line_t and passes them to render_text. render_text draws every
// string twice: a black shadow one unit right and down, then the colour. It draws either atlas
// quads through draw_textured or glyphs added to the ray-traced back end's frame. Rectangles and
// budget bars go through draw_plain as four-point triangle strips with the default blend and no
// depth test. render_axes switches to the window projection for its labels, so render_console sets
// the virtual one again before it draws.
constexpr float white[4] = {1, 1, 1, 1};
constexpr float red[4] = {1, 0, 0, 1};
constexpr float yellow[4] = {1, 1, 0, 1};
constexpr float light_blue[4] = {0.8f, 0.8f, 1, 1};
constexpr float light_green[4] = {0.8f, 1, 0.8f, 1};
// Chosen from the pointer size, so a 64-bit build shows "(x64)". It ends the title line of
// render_stats and the titles of both engine panels.
constexpr const char* platform = sizeof(void*) == 8 ? "(x64)" : "(x86)";

// An unmapped spec gets the tag of spec 0 rather than a null pointer, so the %s in the stats line
// gets what spec 0 would print.
const char* spec_tag(int32_t spec) {
    const char* tag = engine_tag_spec(spec);
    return tag ? tag : engine_tag_spec(0);
}

// Same fallback for MSAA: an unmapped value prints as MSAA 0 does.
const char* msaa_tag(int32_t msaa) {
    const char* tag = engine_tag_msaa(msaa);
    return tag ? tag : engine_tag_msaa(0);
}

// A formatted line; HUD lines are short, so 256 bytes hold them.
struct line_t {
    char text[256];
    // The format attribute counts from 2 because argument 1 is the implicit this. vsnprintf cuts
    // longer text at 255 characters and still terminates it.
    explicit line_t(const char* format, ...) LVX_PRINTF_FORMAT(2, 3) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
};

}  // namespace

// rgba may be null for opaque white; only its alpha carries over to the shadow. x, y give the
// top-left of the first cell and w, h the cell size. Each character advances 3 * w / 4 in integer
// arithmetic, so a width of 16 steps 12 and a width of 12 steps 9.
void ozm_engine_c::render_text(int32_t x, int32_t y, const char* text, int32_t w, int32_t h, const float* rgba) {
    const float alpha = rgba ? rgba[3] : 1.0f;
    hal_rtrt_frame_c* overlay = nullptr;
    // Only the ray-traced back end receives glyphs in its frame overlay. If the HAL is tagged RTRT
    // but is another class, the cast yields null and the atlas path is used.
    if (params.hal == OZMSDK_HAL_RTRT)
        if (auto* rtrt = dynamic_cast<hal_rtrt_c*>(hal)) overlay = rtrt->frame();
    // Pass 0 is the shadow: black at the caller's alpha, one unit right and down. Pass 1 draws the
    // text later so it lies on top.
    for (int pass = 0; pass < 2; ++pass) {
        const float shadow[4] = {0, 0, 0, alpha};
        const float color[4] = {rgba ? rgba[0] : 1, rgba ? rgba[1] : 1, rgba ? rgba[2] : 1, alpha};
        const float* c = pass == 0 ? shadow : color;
        int32_t x0 = pass == 0 ? x + 1 : x;
        const int32_t y0 = pass == 0 ? y + 1 : y;
        int32_t glyphs = 0;
        // Characters after hud_text_glyphs drawn glyphs are dropped, which in the atlas path
        // bounds how many vertices go into text_vertices. The tests expect 100 'A' at width 16 to
        // give 80 glyphs, the last at x + 12 * 79.
        for (const char* p = text; *p && glyphs < hud_text_glyphs; ++p, x0 += 3 * w / 4) {
            const int32_t ch = static_cast<unsigned char>(*p);
            // Spaces only move the pen: they add no glyph and do not count towards the cap.
            if (ch == ' ') continue;
            if (overlay) {
                overlay->add_glyph(float(x0), float(y0), ch, float(w), float(h), c);
                ++glyphs;
                continue;
            }
            // The font texture is a 16 by 16 grid of cells indexed by byte value. 'A' (65) is
            // column 1, row 4, so u is 1/16 and v is 4/16, with each cell 1/16 wide.
            const float u = float(ch % 16) / 16, v = float(ch / 16) / 16, du = 1.0f / 16;
            const float l = float(x0), t = float(y0), r = float(x0 + w), b = float(y0 + h);
            // Six vertices per glyph: two triangles sharing the top-left to bottom-right diagonal.
            ozmsdk_hal_vt_t* q = text_vertices + 6 * glyphs++;
            q[0] = {l, t, u, v};
            q[1] = {r, t, u + du, v};
            q[2] = {r, b, u + du, v + du};
            q[3] = {l, t, u, v};
            q[4] = {r, b, u + du, v + du};
            q[5] = {l, b, u, v + du};
        }
        // One draw per pass covers all of its glyphs. It runs before the next pass refills
        // text_vertices from the start.
        if (!overlay && glyphs > 0)
            hal->draw_textured(OZMSDK_PRIM_TRIANGLE_LIST, text_vertices, 6 * glyphs, res.tex_font,
                               hal->defaults.smp_linear_c, hal->defaults.bnd_bnd, hal->defaults.dep_no_test, c);
    }
}

// rect holds left, top, right, bottom in the current HUD projection. The area is filled black at
// the given alpha as a four-point strip.
void ozm_engine_c::render_rect(const int32_t rect[4], float alpha) {
    const float l = float(rect[0]), t = float(rect[1]), r = float(rect[2]), b = float(rect[3]);
    const float strip[8] = {l, t, r, t, l, b, r, b};
    const float black[4] = {0, 0, 0, alpha};
    hal->draw_plain(OZMSDK_PRIM_TRIANGLE_STRIP, strip, 4, hal->defaults.bnd_bnd, hal->defaults.dep_no_test, black);
}

// fill is the used share of the budget: 0 draws an empty bar and 1 a full one. The frame is 384 by
// 12 at 10% black. The bar sits inset 3 units and is at most 378 wide and 6 high.
void ozm_engine_c::draw_budget_bar(int32_t x, int32_t y, float fill) {
    const auto strip = [&](float l, float t, float r, float b, const float color[4]) {
        const float points[8] = {l, t, r, t, l, b, r, b};
        hal->draw_plain(OZMSDK_PRIM_TRIANGLE_STRIP, points, 4, hal->defaults.bnd_bnd, hal->defaults.dep_no_test,
                        color);
    };
    const float frame[4] = {0, 0, 0, 0.1f};
    strip(float(x), float(y), float(x + 384), float(y + 12), frame);
    // Red grows and green shrinks with the fill, then both are scaled so the larger is 1. Fill 0.5
    // gives 1, 1 (yellow); fill 0 gives 0, 1 (green).
    float r = fill, g = 1 - fill;
    // Over budget, the bar is clamped to the frame width and turns red, with green pulsing between
    // 0 and 1 on the clock. At 300 MB of 256 and clock 0, green is (sin 0 + 1) / 2 = 0.5.
    if (fill >= 1) {
        fill = 1;
        r = 1;
        g = float(std::sin(double(clock.clk) / 100) + 1) / 2;
    }
    // For fill between 0 and 1, top is at least 0.5, so the division there is never by zero.
    const float top = std::max(r, g);
    const float bar[4] = {r / top, g / top, 0, 0.9f};
    strip(float(x + 3), float(y + 3), float(x + 3) + 378 * fill, float(y + 9), bar);
}

void ozm_engine_c::render_stats() {
    const uint32_t flags = params.hud_flags;
    render_text(4, 4,
                line_t("%s %s @ %dx%d %s MSAA=%s%s", hal_kind_name(params.hal), platform, hal->viewport_width,
                       hal->viewport_height, spec_tag(params.spec), msaa_tag(params.msaa),
                       (flags & ENGINE_HUD_DEVMODE) ? " DevMode" : "")
                    .text,
                16, 16, white);
    const ozmsdk_vec3_c& o = camera.O;
    const ozmsdk_vec3_c& d = camera.Z;
    // Positions print in metres of 40.96 units (0.0244140625 is 1 / 40.96), so an origin of 40.96,
    // 81.92, 0 prints as 1.00m 2.00m 0.00m.
    render_text(4, 24,
                line_t("Pos: %.2fm %.2fm %.2fm  Dir: %.2f %.2f %.2f", o.x * 0.0244140625, o.y * 0.0244140625,
                       o.z * 0.0244140625, d.x, d.y, d.z)
                    .text,
                16, 16, white);
    // znear and zfar use the same unit, printed as centimetres and kilometres: the factors are 100
    // / 40.96 and 1 / 40960.
    render_text(4, 44,
                line_t("HFOV: %.1f  Z: %.1fcm..%.1fkm", camera.hfov, camera.znear * 2.44140625,
                       camera.zfar * 0.0000244140625)
                    .text,
                16, 16, white);
    // The minimum is floored and the maximum ceiled so the range brackets the rate: 50.5 and 70.2
    // print as 50..71. A nonzero sync or sim adds "[sync]".
    render_text(4, 64,
                line_t("FPS %.1f (%d..%d)%s", clock.fps, int32_t(std::floor(clock.fps_min)),
                       int32_t(std::ceil(clock.fps_max)), (clock.sync || clock.sim) ? " [sync]" : "")
                    .text,
                16, 16, white);
    // Zeroed so that if the HAL writes nothing the string stays empty and the line is skipped.
    char status[256] = {};
    hal->status_text(status, sizeof status);
    if (status[0]) render_text(4, 84, status, 16, 16, white);
}

// Draws a title and a clock line, then either "No scene" or one row per entity kind, 14 units
// apart from y 160.
void ozm_engine_c::render_scene_stats() {
    render_text(16, 128, line_t("ozm_engine_c %s", platform).text, 12, 12, red);
    render_text(24, 146,
                line_t("m_frame_cnt: %lld  m_clk: %lld  m_frame_time: %.3fms", static_cast<long long>(clock.frame_cnt),
                       static_cast<long long>(clock.clk), clock.frame_time * 1000.0)
                    .text,
                12, 12, yellow);
    if (!scene) {
        render_text(24, 160, "No scene", 12, 12, red);
        return;
    }
    // Every kind gets a row even when empty. Kinds with no entities are drawn yellow at quarter
    // alpha so the populated ones stand out.
    for (int32_t kind = 0; kind < entity_kind_count; ++kind) {
        const int32_t n = scene->count(kind);
        const float dimmed[4] = {1, 1, 0, 0.25f};
        render_text(24, 160 + 14 * kind, line_t("%-9s %3d / %3d", ve_name(kind), 0, n).text, 12, 12,
                    n ? yellow : dimmed);
    }
}

// Lists the HAL's profile marks, one row every 14 units from y 58 at x 684, under a title and the
// last frame time.
void ozm_engine_c::render_frame_stats() {
    render_text(676, 26, line_t("ozm_engine_c %s", platform).text, 12, 12, red);
    render_text(684, 44, line_t("Last frame: %.3fms", clock.frame_time * 1000.0).text, 12, 12, yellow);
    // profile_count + 1 entries are taken as marked. Only the first hal_profile_entries are
    // listed, and a single "..." row stands for the rest.
    const int32_t marked = hal->profile_count + 1;
    const int32_t shown = std::min(marked, hal_profile_entries);
    int32_t indent = 0;
    for (int32_t i = 0; i < shown; ++i) {
        const hal_profile_entry_t& e = hal->profile[i];
        const int32_t y = 58 + 14 * i;
        // Kind 0 opens a scope: its name alone in green, and the following rows indent 8 units.
        // Kind 2 closes one: it outdents first to line up with its opener, then shows its time.
        // Any other kind is a plain mark in light blue with its time.
        if (e.kind == 0) {
            render_text(684 + indent, y, e.name, 12, 12, light_green);
            indent += 8;
        } else if (e.kind == 2) {
            indent -= 8;
            render_text(684 + indent, y, line_t("%s (%.3fms)", e.name, e.ms).text, 12, 12, light_green);
        } else {
            render_text(684 + indent, y, line_t("%s (%.3fms)", e.name, e.ms).text, 12, 12, light_blue);
        }
    }
    // The ellipsis goes on the row after the last listed one, at the indent the listed entries
    // left behind.
    if (marked > hal_profile_entries) render_text(684 + indent, 58 + 14 * shown, "...", 12, 12, light_blue);
}

// Title at y 226, then the resource line, the draw counters and the shader changes, 14 units apart
// at x 284 in 12-unit cells.
void ozm_engine_c::render_hal_stats() {
    render_text(276, 226, line_t("hal_c (%s)", hal_kind_name(params.hal)).text, 12, 12, red);
    char resources[256] = {};
    hal->stats_text(resources, sizeof resources);
    render_text(284, 244, resources, 12, 12, yellow);
    render_text(284, 258,
                line_t("Calls: %d  Prims: %d  Resets: %d  Applys: %d", hal->draw_calls, hal->primitives, hal->resets,
                       hal->applies)
                    .text,
                12, 12, yellow);
    // The row past the 16th stands for every further change.
    const int32_t rows = hal->shader_row + 1;
    render_text(284, 272, line_t("Shader changes: %d", rows).text, 12, 12, yellow);
    // Each listed shader shows its id as four hex digits, its name, and its calls, prims and sets
    // counters.
    for (int32_t i = 0; i < std::min(rows, hal_shader_rows); ++i) {
        const hal_shader_stats_t& s = hal->shader_stats[i];
        render_text(284, 286 + 14 * i,
                    line_t("0x%04X - %s - Calls: %3d  Prims: %7d  Sets: %3d", unsigned(s.shader), s.name, s.calls,
                           s.prims, s.sets)
                        .text,
                    12, 12, red);
    }
    if (rows > hal_shader_rows) render_text(284, 286 + 14 * hal_shader_rows, "...", 12, 12, red);
}

// Four labelled bars 42 units apart from y 588. Only the texture and draw-call bars take data; the
// sound and model rows print 0 and draw empty bars.
void ozm_engine_c::render_budgets() {
    // Bytes to MB by 2^20. The texture bar is full at 256 MB, so 128 MB fills half of it and 300
    // MB gives the clamped, pulsing bar.
    const double mb = double(hal->texture_bytes) / 1048576.0;
    render_text(116, 588, line_t("Total memory used by textures: %.2f MB", mb).text, 12, 12, red);
    draw_budget_bar(120, 608, float(mb / 256.0));
    render_text(116, 630, line_t("Total memory used by sounds: %d MB", 0).text, 12, 12, red);
    draw_budget_bar(120, 650, 0);
    render_text(116, 672, line_t("Total memory used by models: %d MB", 0).text, 12, 12, red);
    draw_budget_bar(120, 692, 0);
    render_text(116, 714, line_t("Total draw calls: %d", hal->draw_calls).text, 12, 12, red);
    // The draw-call bar is full at 2000 calls.
    draw_budget_bar(120, 734, float(hal->draw_calls) / 2000.0f);
}

// Draws two logo quads cut from the font texture across its full u range, right-aligned to
// hud_width.
void ozm_engine_c::render_decals() {
    // As wide as 256 units of a 4:3 window, so the logos keep their shape.
    const float w = 256.0f * float(4 * hal->viewport_height) / float(3 * std::max(1, hal->viewport_width));
    // For 800 by 600, 256 * 2400 / 2400 gives 256, so the quads span hud_width - 256 to hud_width.
    // max(1, ...) keeps a zero viewport width from dividing by zero.
    const float l = float(hud_width) - w, r = float(hud_width);
    // Each quad fills the start of text_vertices as a four-vertex strip and is drawn at once, so
    // the second call can reuse the same slots.
    const auto quad = [&](float t, float b, float v0, float v1) {
        text_vertices[0] = {l, t, 0, v0};
        text_vertices[1] = {r, t, 1, v0};
        text_vertices[2] = {l, b, 0, v1};
        text_vertices[3] = {r, b, 1, v1};
        hal->draw_textured(OZMSDK_PRIM_TRIANGLE_STRIP, text_vertices, 4, res.tex_font, hal->defaults.smp_linear_c,
                           hal->defaults.bnd_bnd, hal->defaults.dep_no_test, white);
    };
    // One quad on the bottom edge and one starting just above the top; each v pair selects that
    // logo's band of the texture.
    quad(731, 768, 0.70703125f, 0.8515625f);
    quad(-1, 21, 0.59375f, 0.6796875f);
}

// Draws a small axis tripod through a fixed window point, with x, y and z labels.
void ozm_engine_c::render_axes() {
    const int32_t w = hal->viewport_width, h = hal->viewport_height;
    ozmsdk_vec3_c d;
    // d is the ray through window point (48, h - 48).
    camera.get_hit_ray(d, ozmsdk_vec2_c(48, float(h - 48)), w, h);
    // On the ray, 40.96 units in front of the camera along its view.
    const ozmsdk_vec3_c centre = camera.O + d * (40.96f / (d * camera.Z));
    // The helper draws the axes in world space before the projection switch; without a helper only
    // the labels appear.
    if (helper) helper->draw_axes(centre, {1, 0, 0}, {0, 1, 0}, 1.024f, false);
    // Labels are placed at points that camera.project returns in window pixels, so the HUD
    // projection switches to the window. render_console switches it back.
    set_hud_projection_window();
    const char* const names[3] = {"x", "y", "z"};
    const ozmsdk_vec3_c axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        ozmsdk_vec2_c p;
        // Each label sits 1.536 units along its axis and is centred on the projected point by half
        // a 12-unit cell. A label is skipped when project returns false.
        if (camera.project(centre + axes[i] * 1.536f, p, w, h))
            render_text(int32_t(p.x) - 6, int32_t(p.y) - 6, names[i], 12, 12, white);
    }
}

// Fills the top half of the HUD with the newest history lines and the edit line, all scaled by the
// fade.
void ozm_engine_c::render_console() {
    // fade comes from the clock each frame. It scales the backdrop (0.75 at full) and is the text
    // alpha.
    const float fade = console->update_fade(clock.clk);
    // Restores the virtual projection, since render_axes may have left window pixels in place.
    set_hud_projection_virtual();
    const int32_t top_half[4] = {0, 0, hud_width, hud_height / 2};
    render_rect(top_half, 0.75f * fade);
    // Colours by line kind: 0 blue, 1 white, 2 red, 3 yellow. Kinds outside 0..3 clamp to the
    // nearest row.
    static const float kinds[4][3] = {{0, 0, 1}, {1, 1, 1}, {1, 0, 0}, {1, 1, 0}};
    const auto color = [&](int32_t kind, float (&c)[4]) {
        const float* k = kinds[std::clamp(kind, 0, 3)];
        c[0] = k[0], c[1] = k[1], c[2] = k[2], c[3] = fade;
    };
    // Only the newest 17 lines fit above the edit line. With 30 lines, first is 13 and the rows
    // run from y 10 to 330.
    const size_t n = console->history.size(), first = n > 17 ? n - 17 : 0;
    int32_t row = 0;
    float c[4];
    for (size_t i = first; i < n; ++i, ++row) {
        color(console->history[i].kind, c);
        render_text(10, 10 + 20 * row, console->history[i].text.c_str(), 16, 16, c);
    }
    // The edit line goes on the row after the history, in the colour of CONSOLE_ECHO.
    color(CONSOLE_ECHO, c);
    render_text(10, 10 + 20 * row, console->edit_line(), 16, 16, c);
}

void ozm_engine_c::render_hud() {
    // The section's own HUD comes first, so it lies under every panel. It runs even when there is
    // no HAL and before the virtual projection is set here.
    if (os)
        if (os_section_c* section = os->current_section()) section->render_hud();
    if (!hal) return;
    // Panels are laid out in virtual HUD units; the tests expect 1024 by 768.
    set_hud_projection_virtual();
    const uint32_t flags = params.hud_flags;
    if (flags & ENGINE_HUD_STATS) render_stats();
    if (flags & ENGINE_HUD_SCENESTATS) render_scene_stats();
    if (flags & ENGINE_HUD_FRAMESTATS) render_frame_stats();
    if (flags & ENGINE_HUD_HALSTATS) render_hal_stats();
    if (flags & ENGINE_HUD_BUDGETS) render_budgets();
    // Decals and axes are on by default and turned off by their NO bits. The console comes last so
    // it covers the panels.
    if (!(flags & ENGINE_HUD_NO_DECALS)) render_decals();
    if (!(flags & ENGINE_HUD_NO_AXES)) render_axes();
    if (console && (console->open || console->fading)) render_console();
}
