// The heads-up display drawn through an engine whose back end records
// what reaches it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "rt/engine/ozm_engine.h"
#include "rt/hal/rtrt/hal_rtrt.h"
#include "rt/hal/rtrt/hal_rtrt_frame.h"
#include "rt/world/scene.h"
#include "testing/hal_recording.h"

namespace {

// Keeps the vertices of the 2-D draws besides the recorded calls.
struct hud_hal_c : hal_recording_c {
    // One entry per draw_textured call, holding its vertices; the tests index it pass by pass,
    // shadow before text.
    std::vector<std::vector<ozmsdk_hal_vt_t>> textured;
    // One entry per draw_plain call as x, y pairs, so 2 * count floats.
    std::vector<std::vector<float>> plain;
    void draw_textured(int32_t kind, const ozmsdk_hal_vt_t* vertices, int32_t count, int32_t texture,
                       int32_t sampler, int32_t blend, int32_t depth, const float* rgba) override {
        textured.emplace_back(vertices, vertices + count);
        // Forwarding keeps the call records that draws() filters.
        hal_recording_c::draw_textured(kind, vertices, count, texture, sampler, blend, depth, rgba);
    }
    void draw_plain(int32_t kind, const float* points, int32_t count, int32_t blend, int32_t depth,
                    const float* rgba) override {
        plain.emplace_back(points, points + 2 * count);
        hal_recording_c::draw_plain(kind, points, count, blend, depth, rgba);
    }
};

// A section whose HUD is one black rectangle.
struct hud_section_t : os_section_c {
    // render_hud draws this first, so the first draw of each render_hud call in these tests is
    // this plain strip at alpha 0.5.
    void render_hud() override {
        const int32_t rect[4] = {1, 2, 3, 4};
        engine->render_rect(rect, 0.5f);
    }
};

class EngineHud : public ::testing::Test {
protected:
    // 800 by 600 makes the decal width exactly 256, and texture 5 shows up in every expected
    // textured draw. calls is cleared last so setup draws are not counted.
    void SetUp() override {
        hal.create_default_states();
        hal.viewport_width = 800;
        hal.viewport_height = 600;
        engine.hal = &hal;
        engine.res.tex_font = 5;
        engine.console = new console_c(&engine);
        engine.os = new os_c;
        engine.os->add_section("hud", &engine, new hud_section_t);
        engine.os->activate(0);
        engine.helper = new ozm_engine_helper_c(&hal, engine.mvp, &engine.res);
        hal.calls.clear();
    }
    // Keeps only the records that start with "draw", in call order.
    std::vector<std::string> draws() const {
        std::vector<std::string> out;
        for (const std::string& c : hal.calls)
            if (c.rfind("draw", 0) == 0) out.push_back(c);
        return out;
    }
    // Builds the record the recording HAL is expected to write: plain draws are strips (kind 2)
    // and text is a triangle list (kind 0). Colours are written as space-separated numbers.
    std::string draw(const char* what, int count, const char* color) const {
        const int32_t blend = hal.defaults.bnd_bnd, depth = hal.defaults.dep_no_test;
        if (std::string(what) == "plain")
            return "draw_plain 2 count " + std::to_string(count) + " blend " + std::to_string(blend) + " depth " +
                   std::to_string(depth) + " color " + color;
        return "draw_textured 0 count " + std::to_string(count) + " texture 5 sampler " +
               std::to_string(hal.defaults.smp_linear_c) + " blend " + std::to_string(blend) + " depth " +
               std::to_string(depth) + " color " + color;
    }

    hud_hal_c hal;
    ozm_engine_c engine;
};

// 100 'A' reach the 80-glyph cap, so each pass is one draw of 480 vertices.
TEST_F(EngineHud, TextIsAShadowThenTheTextOfAtMost80Glyphs) {
    const std::string hundred(100, 'A');
    engine.render_text(10, 20, hundred.c_str(), 16, 16, nullptr);
    EXPECT_EQ(draws(), (std::vector<std::string>{draw("textured", 480, "0 0 0 1"), draw("textured", 480, "1 1 1 1")}));
    // Glyph k of the text pass at x 10 + 12k, cell of 'A' (65): column 1, row 4.
    const std::vector<ozmsdk_hal_vt_t>& text = hal.textured[1];
    // Glyph 79 sits at 10 + 12 * 79, 12 being 3 * 16 / 4.
    EXPECT_EQ(text[6 * 79].x, 10.0f + 12 * 79);
    EXPECT_EQ(text[0].y, 20.0f);
    // Vertex 2 is the bottom-right corner: 10 + 16 and 20 + 16.
    EXPECT_EQ(text[2].x, 26.0f);
    EXPECT_EQ(text[2].y, 36.0f);
    EXPECT_EQ(text[0].u, 1.0f / 16);
    EXPECT_EQ(text[0].v, 4.0f / 16);
    EXPECT_EQ(text[2].u, 2.0f / 16);
    EXPECT_EQ(text[2].v, 5.0f / 16);
    EXPECT_EQ(hal.textured[0][0].x, 11.0f) << "the shadow one unit down and right";
    EXPECT_EQ(hal.textured[0][0].y, 21.0f);

    // Spaces advance but are no glyphs: 100 characters of which 20 are
    // spaces still give 80 glyphs.
    hal.calls.clear();
    hal.textured.clear();
    std::string spaced;
    // Every fifth character is a space, so the 100 characters hold 80 'B' glyphs.
    for (int i = 0; i < 100; ++i) spaced += i % 5 == 4 ? ' ' : 'B';
    const float half_red[4] = {1, 0, 0, 0.5f};
    engine.render_text(0, 0, spaced.c_str(), 12, 12, half_red);
    EXPECT_EQ(draws(), (std::vector<std::string>{draw("textured", 480, "0 0 0 0.5"), draw("textured", 480, "1 0 0 0.5")}));
    // At width 12 the pen moves 9 per character. Glyph 4 is character 5, after the space at 4, so
    // its x is 45.
    EXPECT_EQ(hal.textured[1][6 * 4].x, 5 * 9.0f) << "the fifth glyph after the first space";
}

// With both the RTRT tag and class, nothing is drawn; the glyphs go to the frame overlay.
TEST_F(EngineHud, TheRayTracedBackEndGetsGlyphs) {
    hal_rtrt_frame_c frame;
    hal_rtrt_c rtrt(&frame);
    rtrt.set_hud_projection(0, 0, 1024, 768);
    engine.hal = &rtrt;
    engine.params.hal = OZMSDK_HAL_RTRT;
    engine.render_text(0, 0, "AB C", 16, 16, nullptr);
    // 'A', 'B' and 'C' in each pass; the space is skipped.
    ASSERT_EQ(frame.overlay_count, 6) << "three glyphs a pass";
    EXPECT_EQ(frame.overlay[0].character, 'A');
    EXPECT_EQ(frame.overlay[0].color[0], 0) << "the shadow first";
    EXPECT_EQ(frame.overlay[5].character, 'C');
    EXPECT_EQ(frame.overlay[5].color[0], 255);
    // Overlay x is stored as a share of the 1024-wide projection: C is character 3 at width 16, so
    // 3 * 12 = 36.
    EXPECT_FLOAT_EQ(frame.overlay[5].glyph[0], 36.0f / 1024) << "C after the space, at 3 x 12 units";
}

// The characters the overlay received for text rows at y (HUD units) in
// the text pass (white), spaces being no glyphs.
std::string overlay_row(const hal_rtrt_frame_c& frame, float y) {
    std::string text;
    for (int32_t i = 0; i < frame.overlay_count; ++i) {
        const rtrt_overlay_t& o = frame.overlay[i];
        // Matches only glyphs of the white text pass (red 255, where the shadow's is 0), comparing
        // y as a share of 768.
        if (o.kind == rtrt_overlay_glyph && o.color[0] == 255 && std::abs(o.glyph[1] - y / 768) < 1e-6f)
            text += char(o.character);
    }
    return text;
}

// The ray-traced back end lets the test read the printed characters instead of vertices.
TEST_F(EngineHud, StatsLinesOfTheEngine) {
    hal_rtrt_frame_c frame;
    hal_rtrt_c rtrt(&frame);
    rtrt.create_default_states();
    rtrt.viewport_width = 800;
    rtrt.viewport_height = 600;
    engine.hal = &rtrt;
    engine.params.hal = OZMSDK_HAL_RTRT;
    engine.params.spec = 4;
    engine.params.msaa = 2;
    // Stats only, with decals and axes off, so these rows hold only the stats text.
    engine.params.hud_flags = ENGINE_HUD_NO_DECALS | ENGINE_HUD_NO_AXES | ENGINE_HUD_STATS | ENGINE_HUD_DEVMODE;
    engine.camera.set_O({40.96f, 81.92f, 0});
    engine.clock.fps = 59.94f;
    engine.clock.fps_min = 50.5f;
    engine.clock.fps_max = 70.2f;
    // A nonzero sim is enough for the [sync] mark.
    engine.clock.sim = 50;
    engine.render_hud();
    const std::string platform = sizeof(void*) == 8 ? "(x64)" : "(x86)";
    // Rows read without spaces, since spaces are no glyphs.
    EXPECT_EQ(overlay_row(frame, 4), "RTRT" + platform + "@800x600VeryHighSpecMSAA=MSAA4xDevMode");
    // 40 .96 units per metre: 40.96 and 81.92 print as 1.00m and 2.00m.
    EXPECT_EQ(overlay_row(frame, 24), "Pos:1.00m2.00m0.00mDir:1.000.000.00");
    EXPECT_EQ(overlay_row(frame, 44), "HFOV:70.0Z:4.0cm..4.0km");
    // 59.94 prints as 59.9, and 50.5 and 70.2 are bracketed as 50..71.
    EXPECT_EQ(overlay_row(frame, 64), "FPS59.9(50..71)[sync]");
}

// With only the NO bits set, the section's rectangle is the only draw.
TEST_F(EngineHud, Flags0x0CDrawTheSectionHudOnly) {
    engine.params.hud_flags = ENGINE_HUD_NO_DECALS | ENGINE_HUD_NO_AXES;
    engine.render_hud();
    EXPECT_EQ(draws(), (std::vector<std::string>{draw("plain", 4, "0 0 0 0.5")}));
    // Without those bits the logo decals and the tripod follow.
    hal.calls.clear();
    engine.params.hud_flags = 0;
    engine.render_hud();
    const std::vector<std::string> all = draws();
    // The section's rectangle, two decal quads, three records from the helper's axes, and a shadow
    // and text draw for each of the three labels.
    ASSERT_EQ(all.size(), 1u + 2 + 3 + 6);
    EXPECT_EQ(all[1].rfind("draw_textured 2 count 4 texture 5", 0), 0u) << all[1];
    EXPECT_EQ(all[3], "draw_from_memory 4 count 2 stride 12");
    // The decals' right edge is hud_width.
    EXPECT_EQ(hal.textured[0][1].x, 1024.0f);
    EXPECT_FLOAT_EQ(hal.textured[0][0].x, 1024.0f - 256.0f) << "an 800 x 600 window is 4:3";
    EXPECT_EQ(hal.textured[0][0].y, 731.0f);
    EXPECT_EQ(hal.textured[0][0].v, 0.70703125f);
    EXPECT_EQ(hal.textured[1][3].v, 0.6796875f);
}

// 40 marks overflow the list. Expected: the title, the last-frame line, 32 rows and the ellipsis,
// each with its shadow.
TEST_F(EngineHud, The33rdProfileRowIsAnEllipsis) {
    // Kind 1 neither opens nor closes a scope, so every row stays light blue at x 684.
    for (int i = 0; i < 40; ++i) hal.profile_mark("mark", 1, 0.5f);
    engine.params.hud_flags = ENGINE_HUD_NO_DECALS | ENGINE_HUD_NO_AXES | ENGINE_HUD_FRAMESTATS;
    engine.render_hud();
    const std::vector<std::string> all = draws();
    ASSERT_EQ(all.size(), 1u + 2 * (2 + 32 + 1));
    // The ellipsis is three glyphs, 18 vertices.
    EXPECT_EQ(all.back(), draw("textured", 18, "0.8 0.8 1 1"));
    EXPECT_EQ(hal.textured.back()[0].y, 58.0f + 14 * 32);
    EXPECT_EQ(hal.textured.back()[0].x, 684.0f);
    // "mark (0.500ms)": 13 glyphs in light blue.
    EXPECT_EQ(all[all.size() - 3], draw("textured", 6 * 13, "0.8 0.8 1 1"));
}

// An opening, a leaf and a closing mark give three rows after the two title lines: five texts in
// all.
TEST_F(EngineHud, ProfileRowsIndentInsideScopes) {
    hal.profile_mark("outer", 0, 0);
    hal.profile_mark("leaf", 1, 1);
    hal.profile_mark("outer", 2, 2);
    engine.params.hud_flags = ENGINE_HUD_NO_DECALS | ENGINE_HUD_NO_AXES | ENGINE_HUD_FRAMESTATS;
    engine.render_hud();
    ASSERT_EQ(hal.textured.size(), 2u * 5);
    // textured holds a shadow then a text for each line, so index 5 is the text of the first
    // profile row, 7 the second and 9 the third.
    EXPECT_EQ(hal.textured[5][0].x, 684.0f);
    EXPECT_EQ(hal.textured[7][0].x, 692.0f) << "the leaf inside the scope";
    // The closing mark outdents before it draws, lining up with its opener.
    EXPECT_EQ(hal.textured[9][0].x, 684.0f);
}

// Texture use of 128, 300 and 0 MB against the 256 MB bar, checked by geometry and colour.
TEST_F(EngineHud, BudgetBars) {
    struct row_t {
        int64_t mb;
        float right;
        const char* color;
    };
    // 128 MB of 256 fill half the bar in equal red and green, both 1 after
    // scaling; 300 MB fill it and pulse (green (sin 0 + 1) / 2 at clock 0).
    const row_t rows[] = {{128, 123 + 189.0f, "1 1 0 0.9"}, {300, 123 + 378.0f, "1 0.5 0 0.9"},
                          {0, 123, "0 1 0 0.9"}};
    engine.params.hud_flags = ENGINE_HUD_NO_DECALS | ENGINE_HUD_NO_AXES | ENGINE_HUD_BUDGETS;
    for (const row_t& row : rows) {
        hal.calls.clear();
        hal.plain.clear();
        // Shifting by 20 turns MB into bytes.
        hal.texture_bytes = row.mb << 20;
        engine.render_hud();
        // The section's rectangle, then frame and bar of the texture budget.
        ASSERT_GE(hal.plain.size(), 3u);
        // The texture frame spans 384 by 12 from 120, 608; plain[0] is the section's rectangle.
        EXPECT_EQ(hal.plain[1], (std::vector<float>{120, 608, 504, 608, 120, 620, 504, 620}));
        EXPECT_EQ(hal.plain[2][0], 123.0f);
        EXPECT_EQ(hal.plain[2][1], 611.0f);
        // The bar's right edge is 123 + 378 * fill: 189 at half, 378 once clamped, 0 when empty.
        EXPECT_FLOAT_EQ(hal.plain[2][2], row.right) << row.mb;
        EXPECT_EQ(hal.plain[2][5], 617.0f);
        int bars = 0;
        for (const std::string& c : draws()) {
            if (c.rfind("draw_plain", 0) != 0) continue;
            // Among the plain draws, the second is the texture frame and the third its bar.
            if (++bars == 2) {
                EXPECT_EQ(c, draw("plain", 4, "0 0 0 0.1"));
            }
            if (bars == 3) {
                EXPECT_EQ(c, draw("plain", 4, row.color)) << row.mb;
            }
        }
        // The section's rectangle plus a frame and a bar for each of the four budgets.
        EXPECT_EQ(bars, 1 + 4 * 2);
    }
}

// 30 error lines, with the console open and the clock at the end of the fade.
TEST_F(EngineHud, ConsoleOverlayFadesIn) {
    engine.params.hud_flags = ENGINE_HUD_NO_DECALS | ENGINE_HUD_NO_AXES;
    for (int i = 0; i < 30; ++i) engine.console->add_line(CONSOLE_ERROR, "line %d", i);
    engine.set_console_open(true);
    engine.clock.clk = 333;  // the whole fade
    engine.render_hud();
    const std::vector<std::string> all = draws();
    // The section's rectangle, the console's half screen, 17 history lines
    // and the edit line, each with its shadow.
    ASSERT_EQ(all.size(), 2u + 2 * 18);
    // The backdrop at 0.75 of full fade over the top half of the 1024 by 768 HUD.
    EXPECT_EQ(all[1], draw("plain", 4, "0 0 0 0.75"));
    EXPECT_EQ(hal.plain[1], (std::vector<float>{0, 0, 1024, 0, 0, 384, 1024, 384}));
    EXPECT_EQ(all[3], draw("textured", 6 * 6, "1 0 0 1")) << "\"line 13\" in red: six glyphs";
    EXPECT_EQ(all.back(), draw("textured", 6, "0 0 1 1")) << "the prompt in blue";
    // The edit line follows 17 history rows, at 10 + 20 * 17.
    EXPECT_EQ(hal.textured.back()[0].y, 10.0f + 20 * 17);
}

// Without a scene, only the two title lines and "No scene" are drawn. With one, every entity kind
// gets a row.
TEST_F(EngineHud, SceneStatisticsListEveryKindDimmingTheEmptyOnes) {
    engine.params.hud_flags = ENGINE_HUD_NO_DECALS | ENGINE_HUD_NO_AXES | ENGINE_HUD_SCENESTATS;
    engine.render_hud();
    std::vector<std::string> all = draws();
    ASSERT_EQ(all.size(), 1u + 2 * 3);
    // "No scene" is seven glyphs once the space is dropped.
    EXPECT_EQ(all.back(), draw("textured", 6 * 7, "1 0 0 1")) << "\"No scene\" in red";
    hal.calls.clear();
    ozm_scene_c scene;
    scene.add_entity(OZMSDK_ENTITY_TAG, "tag", {0, 0, 0});
    engine.scene = &scene;
    engine.render_hud();
    all = draws();
    // After the section's rectangle come two title lines and 24 kind rows, each with a shadow.
    ASSERT_EQ(all.size(), 1u + 2 * (2 + 24));
    for (int32_t kind = 0; kind < 24; ++kind) {
        // Offset 1 skips the section's rectangle. In each pair the second record is the text pass,
        // which carries the row's colour.
        const std::string& text = all[1 + 2 * (2 + kind) + 1];
        const bool tags = kind == OZMSDK_ENTITY_TAG;
        EXPECT_NE(text.find(tags ? "color 1 1 0 1" : "color 1 1 0 0.25"), std::string::npos) << kind << " " << text;
    }
    // reset_frame is expected to clear the engine's scene pointer, so the engine does not keep the
    // local scene past the test.
    engine.reset_frame();
    EXPECT_EQ(engine.scene, nullptr);
}

// 20 shader binds against 16 listed rows.
TEST_F(EngineHud, ShaderRowsEndInAnEllipsisAfterSixteen) {
    for (int i = 0; i < 20; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "s%d", i);
        hal.add_shader(name, "v", nullptr, "f", nullptr);
    }
    // The panel reports the binds made after reset_frame_stats.
    hal.reset_frame_stats();
    for (int i = 0; i < 20; ++i) hal.bind_shader(i);
    engine.params.hud_flags = ENGINE_HUD_NO_DECALS | ENGINE_HUD_NO_AXES | ENGINE_HUD_HALSTATS;
    hal.calls.clear();
    engine.render_hud();
    const std::vector<std::string> all = draws();
    // Title, resources, calls and the count, 16 rows and "...".
    ASSERT_EQ(all.size(), 1u + 2 * (4 + 16 + 1));
    // The ellipsis row: three glyphs in red, below the 16 listed rows.
    EXPECT_EQ(all.back(), draw("textured", 18, "1 0 0 1"));
    EXPECT_EQ(hal.textured.back()[0].y, 286.0f + 14 * 16);
    // "Shader changes: 17": 16 glyphs.
    EXPECT_EQ(all[1 + 2 * 3 + 1], draw("textured", 6 * 16, "1 1 0 1"));
}

}  // namespace
