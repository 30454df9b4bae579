// The viewport's shaders: which form is made when a compiler refuses one,
// what the render log says, and (Windows) the forms compiled on a real
// Direct3D 9 device and drawn, pixels read back.

#include "app/viewport/viewport_shaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/trace_lines.h"

#ifdef _WIN32
#include <cmath>
#include <cstring>

#include "foundation/image/img.h"
#include "rt/hal/hal_dx9.h"
#include "rt/hal/hal_wnd_dx9.h"
#include "ui/wnd_testing.h"
#endif

namespace {

// A compiler that refuses every text containing one of the words.
struct refusing_compiler_t {
    // Each listed word refuses any call whose header, vertex and fragment texts, joined, contain
    // it; the call then returns -1.
    std::vector<std::string> refused;
    // Refused calls are recorded too, so the count shows whether a subset form was tried after the
    // full form failed.
    std::vector<std::string> tried;  // "name: fragment" of each call
    // Successful compiles get 0, 1, 2 in turn, so a result of at least 0 means the form compiled.
    int32_t made = 0;
    viewport_add_shader_t add() {
        // The lambda captures this, so the compiler must outlive every call of the returned
        // function; each case below keeps its compiler for the whole call.
        return [this](const char* name, const char* vertex, const char* fragment, const char* header) {
            tried.push_back(std::string(name) + ": " + fragment);
            // A null header counts as empty text, so a refused word may sit in any of the three
            // texts.
            const std::string all = std::string(header ? header : "") + vertex + fragment;
            for (const std::string& word : refused)
                if (all.find(word) != std::string::npos) return -1;
            return made++;
        };
    }
};

TEST(ViewportShaders, a_refused_textured_form_falls_back_to_its_subset_and_says_so) {
    struct case_t {
        const viewport_shader_text_t* shader;
        std::vector<std::string> refused;
        // The expected number of add calls: 1 when the full form compiles or the shader has no
        // subset form, 2 when the full form is refused and the subset is tried.
        int32_t tries;
        bool made, full;
        // The subset form is tried only after a refusal, so a log line is expected only in the
        // cases that had one.
        const char* says;  // in the one log line, or null for none
    };
    const case_t cases[] = {
        {&viewport_shaded_shader, {}, 1, true, true, nullptr},
        {&viewport_shaded_shader, {"tex2D"}, 2, true, false, "\"lvx_shaded\" does not compile here"},
        {&viewport_flat_shader, {"tex2D"}, 2, true, false, "the compass not at all"},
        {&viewport_flat_shader, {"mul"}, 2, false, false, "neither the focus plane nor the compass is drawn"},
        {&viewport_linear_shader, {"tex2D"}, 1, true, true, nullptr},
        {&viewport_linear_shader, {"mul"}, 1, false, false, "the sky dome is not drawn"},
    };
    for (const case_t& c : cases) {
        refusing_compiler_t compiler;
        compiler.refused = c.refused;
        trace_lines_c log;
        // Starting from the opposite of the expected value shows that viewport_make_shader wrote
        // full rather than leaving it alone.
        bool full = !c.full;
        const int32_t handle = viewport_make_shader(*c.shader, compiler.add(), &log, full);
        // Labels failures with the shader's name and its first refused word, for example "lvx_flat
        // refusing mul".
        const std::string what = std::string(c.shader->name) + " refusing " + (c.refused.empty() ? "" : c.refused[0]);
        EXPECT_EQ(handle >= 0, c.made) << what;
        EXPECT_EQ(full, c.full) << what;
        // The linear shader refusing "mul" makes one try: it has no subset form, so the refusal
        // goes straight to the error.
        EXPECT_EQ(int32_t(compiler.tried.size()), c.tries) << what;
        if (!c.says) {
            EXPECT_TRUE(log.lines.empty()) << what << ": " << log.text();
            continue;
        }
        // An ASSERT failure returns from the test function, so the cases after the failing one are
        // not checked.
        ASSERT_EQ(log.lines.size(), 1u) << what << ": " << log.text();
        EXPECT_NE(log.lines[0].find(c.says), std::string::npos) << what << ": " << log.lines[0];
    }
}

#ifdef _WIN32

// A device's compiler may refuse the textured forms (Wine's has no tex2D):
// each shader is made all the same, the back end's log has the compiler's
// message for a refused form, and the shaded meshes come out lit as
// diff x (0.45 (ldir . n) + 0.55) under a white grid, pixels read back.
TEST(ViewportShaders, every_shader_is_made_on_a_direct3d9_device_and_shades_by_the_light) {
    // Three 16-pixel columns side by side, one square per column.
    constexpr int32_t width = 48, height = 16;
    call_log_t parent_log;
    recording_wnd_c parent{parent_log};
    ASSERT_NE(make_test_popup(parent), nullptr);
    // The device is embedded in the test popup, which must exist before create_device gets its
    // handle.
    hal_wnd_dx9_c window{test_instance()};
    window.width = width;
    window.height = height;
    ASSERT_TRUE(window.init_api());
    ASSERT_TRUE(window.create_device(HAL_WND_EMBEDDED, parent.hwnd));
    hal_dx9_c* hal = window.back_end();
    trace_lines_c engine_log, render_log;
    // The back end writes its compiler messages to engine_log; viewport_make_shader writes its own
    // lines to render_log.
    window.set_log(&engine_log);
    window.begin_frame();

    // Adapts the four-text add to the back end's add_shader, which takes a third text; null is
    // passed for it.
    const auto add = [&](const char* name, const char* vertex, const char* fragment, const char* header) {
        return hal->add_shader(name, vertex, nullptr, fragment, header);
    };
    int32_t shaded = -1;
    for (const viewport_shader_text_t* s : {&viewport_shaded_shader, &viewport_linear_shader, &viewport_flat_shader}) {
        // Cleared for each shader so that lines[0] holds this shader's first refusal, not one left
        // by an earlier shader.
        engine_log.lines.clear();
        bool full = false;
        const int32_t handle = viewport_make_shader(*s, add, &render_log, full);
        EXPECT_GE(handle, 0) << s->name << "\n" << engine_log.text() << render_log.text();
        if (!full) {
            // The compiler's own words follow the back end's.
            const std::string said = "Shader " + std::string(s->name) + ": the pixel stage (";
            ASSERT_FALSE(engine_log.lines.empty()) << s->name;
            const size_t at = engine_log.lines[0].find(said);
            ASSERT_NE(at, std::string::npos) << engine_log.lines[0];
            // More than 30 characters after the prefix shows that the compiler's own message
            // follows it, not just the back end's words.
            EXPECT_GT(engine_log.lines[0].size(), at + said.size() + 30) << engine_log.lines[0];
        }
        if (s == &viewport_shaded_shader) shaded = handle;
    }
    ASSERT_GE(shaded, 0);

    // Three squares facing the light, across it and away from it.
    img_c white(1, 1, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    // With a 1 x 1 white texture, sampling the grid gives 1, so the colour is diff times the light
    // alone, whichever form compiled.
    std::memset(white.buffer, 255, 3);
    const int32_t grid = hal->create_texture(&white, 0);
    ASSERT_GE(grid, 0);
    // The vertex data below is position (3 floats), texture coordinate (2) and normal (3), 8
    // floats or 32 bytes per vertex; 32 is the stride passed to the draw.
    const ozmsdk_format_desc_t mesh[] = {{0, 1, 0, 3}, {0, 2, 0, 2}, {0, 2, 0, 3}};
    const int32_t format = hal->add_vertex_format(mesh, 3, shaded);
    ASSERT_GE(format, 0);
    const float normals[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}};
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    for (int32_t q = 0; q < 3; ++q) {
        // Square q covers x from 16q + 3.75 to 16q + 11.75 and y from 3.75 to 11.75; for q = 1
        // that is 19.75 to 27.75, which holds the pixel centre 24.5 read back at column 24.
        const float x0 = 16.0f * q + 3.75f, x1 = x0 + 8, y0 = 3.75f, y1 = y0 + 8;
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
        for (const auto& c : corners)
            vertices.insert(vertices.end(), {c[0], c[1], 0.5f, 0, 0, normals[q][0], normals[q][1], normals[q][2]});
        const uint16_t first = uint16_t(4 * q);
        // Two triangles per square, (0, 1, 2) and (2, 1, 3); culling is off, so their winding does
        // not matter.
        indices.insert(indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 2),
                                       uint16_t(first + 1), uint16_t(first + 3)});
    }
    // Pixels to clip space, row-major, mapping column vectors.
    hal->set_hud_projection(0, 0, width, height);
    // The clip position is x' = sx x + ox, y' = sy y + oy, with z and w unchanged, using the scale
    // and offset that set_hud_projection stored.
    const float mvp[16] = {hal->hud_scale_x, 0, 0, hal->hud_offset_x, 0, hal->hud_scale_y, 0, hal->hud_offset_y,
                               0, 0, 1, 0, 0, 0, 0, 1};
    // Expected red, green, blue: facing, d = 1, gives 204, 102, 51; across, d = 0.55, gives about
    // 112, 56, 28; away, d = 0.1, gives about 20, 10, 5.
    const float black[4] = {0, 0, 0, 1}, ldir[4] = {0, 0, 1, 1}, diff[4] = {0.8f, 0.4f, 0.2f, 1};
    hal->clear(true, true, black, 1.0f);
    hal->reset(HAL_RESET_ALL);
    hal->pending_shader = shaded;
    hal->set_shader_constant("mvp", mvp, sizeof mvp);
    hal->set_shader_constant("ldir", ldir, sizeof ldir);
    hal->set_shader_constant("diff", diff, sizeof diff);
    hal->set_texture("grid", grid, hal->defaults.smp_nearst_c);
    hal->pending_vertex_format = format;
    hal->pending_depth_state = hal->defaults.dep_no_test;
    hal->pending_rasterizer_state = hal->defaults.ras_cull_none;
    // Commits the pending shader, constants, texture and states before the draw.
    hal->apply();
    // 12 vertices of 32 bytes; the last argument, 6, equals two triangles for each of the three
    // squares.
    ASSERT_TRUE(hal->draw_indexed_from_memory(OZMSDK_PRIM_TRIANGLE_LIST, vertices.data(), 12, 32, indices.data(), 6));
    EXPECT_EQ(hal->draw_calls, 1);
    // The scene ends before the render target is copied out.
    hal->device->EndScene();

    // The middle pixel of each square.
    D3DSURFACE_DESC desc;
    ASSERT_TRUE(SUCCEEDED(hal->main_color->GetDesc(&desc)));
    IDirect3DSurface9* copy = nullptr;
    ASSERT_TRUE(SUCCEEDED(hal->device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                                   D3DPOOL_SYSTEMMEM, &copy, nullptr)));
    D3DLOCKED_RECT locked;
    // The render target itself cannot be locked, so it is copied into a system-memory surface of
    // the same size and format, which can be.
    ASSERT_TRUE(SUCCEEDED(hal->device->GetRenderTargetData(hal->main_color, copy)));
    ASSERT_TRUE(SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)));
    for (int32_t q = 0; q < 3; ++q) {
        // The light factor 0.45 (ldir . n) + 0.55; with ldir along +z the dot product is the
        // normal's z.
        const float d = 0.45f * normals[q][2] + 0.55f;  // ldir is +z
        const uint32_t pixel =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + 8 * locked.Pitch)[16 * q + 8];
        for (int32_t c = 0; c < 3; ++c) {
            // c = 0, 1, 2 shifts by 16, 8, 0: red in bits 16 to 23, green 8 to 15, blue 0 to 7.
            const int32_t got = int32_t((pixel >> (16 - 8 * c)) & 0xFF);
            // The 1.5 tolerance allows for 8-bit rounding of the shaded value.
            EXPECT_NEAR(got, diff[c] * d * 255, 1.5) << "square " << q << " channel " << c;
        }
    }
    copy->UnlockRect();
    copy->Release();
    window.shutdown();
}

#endif

}  // namespace
