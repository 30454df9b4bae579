// The Direct3D 10 back end on a real device: pixels read back from the
// back buffer, the ring of memory draws, slot runs and mirrored constants.
#ifdef _WIN32

#include "rt/hal/hal_dx10.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "rt/hal/hal_dx10_testing.h"
#include "rt/hal/hal_wnd_dx10.h"
#include "testing/hal_recording.h"
#include "testing/trace_lines.h"
#include "rt/hal/hal_wnd_testing.h"
#include "ui/wnd_testing.h"

namespace {

// Each test gets a fresh 64 x 64 Direct3D 10 window. Its back buffer is read back pixel by pixel,
// so every expected colour is exact.
class HalDx10 : public ::testing::Test {
protected:
    // The size is set before create_device because the device and back buffer are made at that
    // size. Then a frame is begun and the main target chosen, so each test body can draw straight
    // away.
    void SetUp() override {
        window.width = 64;
        window.height = 64;
        // A fatal assertion here stops the test before its body runs, so no body runs without a
        // device.
        ASSERT_TRUE(window.create_device(HAL_WND_EMBEDDED, parent()));
        // The cast holds only because create_device on this window type fills hal with a
        // hal_dx10_c.
        hal = static_cast<hal_dx10_c*>(window.hal);
        ASSERT_NE(hal, nullptr);
        window.begin_frame();
        hal->change_to_main_target();
        // With this projection the 2-D draws below give vertex positions in pixels of the 64 x 64
        // viewport: a vertex at 16 lands on pixel column 16.
        hal->set_hud_projection(0, 0, 64, 64);
    }
    void TearDown() override { window.shutdown(); }

    // An embedded window has exactly the client size asked for.
    HWND parent() {
        // The recording window is kept in a member so the popup's owner lives as long as the
        // fixture. Calling reset again would replace it.
        owner.reset(new recording_wnd_c(log));
        return make_test_popup(*owner);
    }

    // Row-major index matching hal_dx10_read_back's order and the fixed width of 64. For example,
    // (63, 63) is element 63 * 64 + 63 = 4095, the last one.
    rgba8_t at(const std::vector<rgba8_t>& pixels, int x, int y) { return pixels[size_t(y) * 64 + size_t(x)]; }

    // Declared before owner because owner is built from it. Members are destroyed in reverse
    // order, so the window goes first, then owner, then the log.
    call_log_t log;
    std::unique_ptr<recording_wnd_c> owner;
    hal_wnd_dx10_c window{test_instance()};
    hal_dx10_c* hal = nullptr;
};

TEST_F(HalDx10, ClearsAndDrawsATexturedQuadThatReadsBackExactly) {
    const float rgba[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // The clear converts to 8-bit UNORM by rounding: 0.25 * 255 = 63.75 gives 64, 127.5 gives 128,
    // and 191.25 gives 191, which is the colour expected below.
    hal->clear(true, true, rgba, 1.0f);
    std::vector<rgba8_t> pixels = hal_dx10_read_back(window);
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(at(pixels, 0, 0), (rgba8_t{64, 128, 191, 255}));
    EXPECT_EQ(at(pixels, 63, 63), (rgba8_t{64, 128, 191, 255}));

    // A 2 x 2 texture over the lower right 48 x 48 pixels, point sampled:
    // four exact quadrants of 24 pixels.
    img_c image(2, 2, OZMSDK_IMG_FORMAT_RGBA8, 1, 1, nullptr);
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::memcpy(image.buf(), texels, sizeof texels);
    // A negative index means the texture could not be made.
    int32_t texture = hal->create_texture(&image, 0);
    ASSERT_GE(texture, 0);
    // Two triangles covering x and y from 16 to 64. Each vertex pairs a pixel position with
    // texture coordinates from 0 to 1.
    const ozmsdk_hal_vt_t quad[6] = {{16, 16, 0, 0}, {64, 16, 1, 0}, {16, 64, 0, 1},
                                     {16, 64, 0, 1}, {64, 16, 1, 0}, {64, 64, 1, 1}};
    // An all-ones colour, so the read-back pixels equal the texels exactly.
    const float half[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Nearest sampling keeps each quadrant one flat texel colour, with no blending at the 24-pixel
    // borders.
    hal->draw_textured(OZMSDK_PRIM_TRIANGLE_LIST, quad, 6, texture, hal->defaults.smp_nearst_c,
                       hal->defaults.bnd_put, hal->defaults.dep_no_test, half);
    pixels = hal_dx10_read_back(window);
    EXPECT_EQ(at(pixels, 8, 8), (rgba8_t{64, 128, 191, 255}));  // outside the quad
    // The quad is 48 pixels wide, so each quadrant is 24 pixels: the first spans 16 to 39 and the
    // next starts at 40, as the checks at 39 and 40 show.
    EXPECT_EQ(at(pixels, 16, 16), (rgba8_t{255, 0, 0, 255}));
    EXPECT_EQ(at(pixels, 39, 39), (rgba8_t{255, 0, 0, 255}));
    EXPECT_EQ(at(pixels, 40, 16), (rgba8_t{0, 255, 0, 255}));
    EXPECT_EQ(at(pixels, 16, 40), (rgba8_t{0, 0, 255, 255}));
    EXPECT_EQ(at(pixels, 63, 63), (rgba8_t{255, 255, 255, 255}));
    // The clear is not counted; only the one textured draw is.
    EXPECT_EQ(hal->draw_calls, 1);

    // The plain 2-D shader in one colour; a fan draws nothing.
    const float blue_corner[12] = {0, 0, 8, 0, 0, 8, 0, 8, 8, 0, 8, 8};
    const float green[4] = {0, 1, 0, 1};
    hal->draw_plain(OZMSDK_PRIM_TRIANGLE_LIST, blue_corner, 6, hal->defaults.bnd_put, hal->defaults.dep_no_test, green);
    const float fan[8] = {0, 0, 64, 0, 64, 64, 0, 64};
    const float red[4] = {1, 0, 0, 1};
    // Direct3D 10 has no triangle-fan topology. The red fan over the whole viewport must leave
    // every pixel as it was, which the checks at (12, 12) and (63, 63) show.
    hal->draw_plain(OZMSDK_PRIM_TRIANGLE_FAN, fan, 4, hal->defaults.bnd_put, hal->defaults.dep_no_test, red);
    pixels = hal_dx10_read_back(window);
    EXPECT_EQ(at(pixels, 2, 2), (rgba8_t{0, 255, 0, 255}));
    EXPECT_EQ(at(pixels, 12, 12), (rgba8_t{64, 128, 191, 255}));
    EXPECT_EQ(at(pixels, 63, 63), (rgba8_t{255, 255, 255, 255}));

    char stats[128];
    // The text is written into the fixed 128-byte buffer, whose size is passed along.
    hal->stats_text(stats, sizeof stats);
    // The preset states, one texture, the two 2-D shaders with their
    // formats, and the ring.
    EXPECT_STREQ(stats, "TX: 1 SH: 2 VB: 1 IB: 0 VF: 2 SS: 8 BS: 4 DS: 2 RS: 3");
}

TEST_F(HalDx10, MemoryDrawsFillTheRingThenStartOverAndOneTooLargeIsRefused) {
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    // Only the colour is cleared; the flag for depth is false.
    hal->clear(true, false, grey, 1.0f);
    // Eight lists of 1024 points left of the viewport fill the ring exactly.
    std::vector<float> points(2 * 1024, -10.0f);
    const float white[4] = {1, 1, 1, 1};
    for (int i = 0; i < 8; ++i) {
        hal->draw_plain(OZMSDK_PRIM_POINT_LIST, points.data(), 1024, -1, -1, white);
        // The position advances by 8192 per draw and reaches 65536 after the eighth, which fills
        // the ring exactly.
        EXPECT_EQ(hal->ring_position, uint32_t(8192 * (i + 1)));
    }
    // The next draw does not fit: it starts the ring over and still draws.
    const float quad[12] = {0, 0, 64, 0, 0, 64, 0, 64, 64, 0, 64, 64};
    const float red[4] = {1, 0, 0, 1};
    // Six vertices of 8 bytes need 48 bytes, which do not fit after 65536. The ring starts over at
    // 0 and ends at 48.
    hal->draw_plain(OZMSDK_PRIM_TRIANGLE_LIST, quad, 6, hal->defaults.bnd_put, hal->defaults.dep_no_test, red);
    EXPECT_EQ(hal->ring_position, 48u);
    std::vector<rgba8_t> pixels = hal_dx10_read_back(window);
    EXPECT_EQ(at(pixels, 0, 0), (rgba8_t{255, 0, 0, 255}));
    EXPECT_EQ(at(pixels, 63, 63), (rgba8_t{255, 0, 0, 255}));

    // A draw larger than the whole ring writes nothing and says so.
    trace_lines_c lines;
    hal->log = &lines;
    // Here 8193 points * 8 bytes = 65544 bytes, 8 more than the whole ring.
    std::vector<float> too_many(2 * 8193, 32.0f);
    const int32_t draws = hal->draw_calls;
    hal->draw_plain(OZMSDK_PRIM_POINT_LIST, too_many.data(), 8193, -1, -1, white);
    // Neither the draw counter nor the ring position moves, and exactly one log line names the
    // byte count.
    EXPECT_EQ(hal->draw_calls, draws);
    EXPECT_EQ(hal->ring_position, 48u);
    ASSERT_EQ(lines.lines.size(), 1u);
    EXPECT_NE(lines.lines[0].find("65544 bytes"), std::string::npos) << lines.lines[0];
    // Had the refused points been drawn they would have lit pixel (32, 32) white; it stays red.
    EXPECT_EQ(at(hal_dx10_read_back(window), 32, 32), (rgba8_t{255, 0, 0, 255}));
}

TEST_F(HalDx10, TexturesOnSlotsTwoAndFiveGoInOneRun) {
    const char* vertex = "float4 main(float4 p: Position): SV_Position { return p; }";
    // The pixel shader reads textures and samplers on slots 2 and 5 only, leaving 3 and 4 between
    // them unused.
    const char* pixel =
        "Texture2D A: register(t2); Texture2D B: register(t5);"
        "SamplerState sa: register(s2); SamplerState sb: register(s5);"
        "float4 main(float4 p: SV_Position): SV_Target { return A.Sample(sa, p.xy) + B.Sample(sb, p.xy); }";
    // The arguments are a name, then the vertex, geometry and pixel texts, then a header shared by
    // the stages. A negative index is a refusal.
    int32_t shader = hal->add_shader("two_slots", vertex, nullptr, pixel, nullptr);
    ASSERT_GE(shader, 0);
    img_c image(1, 1, OZMSDK_IMG_FORMAT_RGBA8, 1, 1, nullptr);
    int32_t a = hal->create_texture(&image, 0);
    int32_t b = hal->create_texture(&image, 0);
    ASSERT_GE(b, 0);
    // Clears the pending state so that only what this test sets is sent by apply.
    hal->reset(HAL_RESET_ALL);
    hal->pending_shader = shader;
    // Textures are bound by the shader's input name. The sampler goes to the slot of that input's
    // sampler.
    hal->set_texture("A", a, hal->defaults.smp_nearst_c);
    hal->set_texture("B", b, hal->defaults.smp_linear_c);
    // An input name the shader lacks changes nothing and sends nothing.
    hal->set_texture("C", a, -1);  // no such input: nothing
    const int64_t runs = hal->resource_ranges;
    hal->apply();
    // One call covers slots 2 to 5, with slots 3 and 4 sent as null, rather than one call per
    // texture.
    EXPECT_EQ(hal->resource_ranges, runs + 1);  // one call for slots 2 to 5 of the pixel stage
    ID3D10ShaderResourceView* views[4] = {};
    // The Get calls add a reference to each object they return. That is why every non-null view
    // and sampler is released below.
    window.device->PSGetShaderResources(2, 4, views);
    EXPECT_EQ(views[0], hal->textures[size_t(a)].srv);
    EXPECT_EQ(views[1], nullptr);
    EXPECT_EQ(views[2], nullptr);
    EXPECT_EQ(views[3], hal->textures[size_t(b)].srv);
    ID3D10SamplerState* samplers[4] = {};
    window.device->PSGetSamplers(2, 4, samplers);
    EXPECT_EQ(samplers[0], hal->sampler_states[size_t(hal->defaults.smp_nearst_c)]);
    EXPECT_EQ(samplers[3], hal->sampler_states[size_t(hal->defaults.smp_linear_c)]);
    for (ID3D10ShaderResourceView* view : views) {
        if (view) view->Release();
    }
    for (ID3D10SamplerState* sampler : samplers) {
        if (sampler) sampler->Release();
    }
    // With nothing changed since the last apply, no resource run is counted again.
    hal->apply();  // nothing changed: nothing sent
    EXPECT_EQ(hal->resource_ranges, runs + 1);
}

TEST_F(HalDx10, AConstantOfBothStagesIsOneRowAndUploadsOnlyWhenItChanges) {
    // tint is read by both the vertex and the pixel stage; offset only by the vertex stage.
    const char* vertex =
        "float4 tint; float4 offset;"
        "float4 main(float4 p: Position, out float4 c: Color): SV_Position { c = tint; return p + offset; }";
    const char* pixel = "float4 tint; float4 main(float4 p: SV_Position, float4 c: Color): SV_Target { return c * tint; }";
    int32_t shader = hal->add_shader("shared", vertex, nullptr, pixel, nullptr);
    ASSERT_GE(shader, 0);
    const hal_dx10_shader_t& record = hal->shaders[size_t(shader)];
    ASSERT_EQ(record.constants.size(), 2u);
    // Constants are kept sorted by name, not by order of declaration.
    EXPECT_EQ(record.constants[0].name, "offset");  // sorted by name
    EXPECT_EQ(record.constants[1].name, "tint");
    // buffer has one entry per stage in add_shader's order of vertex, geometry and pixel. It is -1
    // where that stage lacks the constant, so tint has no geometry entry and offset no pixel
    // entry.
    EXPECT_GE(record.constants[1].buffer[0], 0);
    EXPECT_EQ(record.constants[1].buffer[1], -1);
    EXPECT_GE(record.constants[1].buffer[2], 0);
    EXPECT_EQ(record.constants[0].buffer[2], -1);

    hal->reset(HAL_RESET_ALL);
    hal->pending_shader = shader;
    const float tint[4] = {1, 0.5f, 0.25f, 1};
    hal->set_shader_constant("tint", tint, sizeof tint);
    const int64_t uploads = hal->constant_uploads;
    hal->apply();
    // One set_shader_constant of tint makes both stages' buffers dirty, so each is uploaded once.
    EXPECT_EQ(hal->constant_uploads, uploads + 2);  // the vertex and the pixel stage's buffer
    hal->set_shader_constant("tint", tint, sizeof tint);
    hal->apply();
    // Setting bytes equal to the mirrored ones leaves nothing dirty, so apply uploads nothing.
    EXPECT_EQ(hal->constant_uploads, uploads + 2);  // same bytes: nothing to upload
    // More bytes than the constant holds write only its own 16.
    const float big[8] = {9, 9, 9, 9, 7, 7, 7, 7};
    // The second 16 bytes are dropped. Only tint's 16 bytes in its mirror change.
    hal->set_shader_constant("tint", big, sizeof big);
    const hal_dx10_constant_t& row = record.constants[1];
    // The CPU copy of the vertex stage's buffer at tint's byte offset is what the next upload
    // would send.
    const float* mirrored = reinterpret_cast<const float*>(record.stages[0].copies[size_t(row.buffer[0])].data() +
                                                           row.offset[0]);
    EXPECT_EQ(mirrored[0], 9.0f);
    const hal_dx10_constant_t& other = record.constants[0];
    const float* offset = reinterpret_cast<const float*>(record.stages[0].copies[size_t(other.buffer[0])].data() +
                                                         other.offset[0]);
    // offset was never set, and the extra bytes of big did not reach it.
    EXPECT_EQ(offset[0], 0.0f);
    // No shader from nothing, nor from a text the compiler refuses.
    EXPECT_EQ(hal->add_shader("none", nullptr, nullptr, nullptr, nullptr), -1);
    // Text the compiler refuses gives -1 rather than a shader.
    EXPECT_EQ(hal->add_shader("broken", "float4 main(: SV_Position", nullptr, nullptr, nullptr), -1);
    // Nor from a geometry stage alone: a shader has a vertex or a pixel stage.
    const char* geometry = "struct v_t { float4 p : SV_Position; };\n"
                           "[maxvertexcount(3)] void main(triangle v_t input[3], inout TriangleStream<v_t> output) {\n"
                           "    output.Append(input[0]); output.Append(input[1]); output.Append(input[2]);\n"
                           "}\n";
    EXPECT_EQ(hal->add_shader("geometry only", nullptr, geometry, nullptr, nullptr), -1);
}

// A vertex format made for one shader may lack an input of another drawn
// with it; the device would feed it undefined values, so such a pair is
// refused and said once.
TEST_F(HalDx10, AShaderIsNotDrawnWithAFormatLackingOneOfItsInputs) {
    const char* plain = "float4 main(float4 p: Position): SV_Position { return p; }";
    const char* normal_header = "struct VsOut { float4 p: SV_Position; float3 c: TEXCOORD0; };\n";
    const char* normal_vertex =
        "VsOut main(float4 p: Position, float3 n: NORMAL) { VsOut o; o.p = p; o.c = n; return o; }";
    const char* normal_pixel = "float4 main(VsOut i): SV_Target { return float4(i.c, 1); }";
    const char* white = "float4 main(): SV_Target { return float4(1, 1, 1, 1); }";
    const int32_t position_only = hal->add_shader("position_only", plain, nullptr, white, nullptr);
    const int32_t coloured = hal->add_shader("coloured", normal_vertex, nullptr, normal_pixel, normal_header);
    ASSERT_GE(position_only, 0);
    ASSERT_GE(coloured, 0);
    // The vertex inputs are listed by semantic with index, in declaration order.
    EXPECT_EQ(vertex_semantics_text(hal->shaders[size_t(coloured)].inputs), "POSITION0 NORMAL0");
    // The fields are stream, usage, type and component count, as the cases of the next test vary
    // them. The first element is two floats of usage 1 and the second three floats of usage 3.
    const ozmsdk_format_desc_t with_normal[2] = {{0, 1, 0, 2}, {0, 3, 0, 3}};
    // Only the first element is used, for the shader that reads only a position.
    const int32_t p_format = hal->add_vertex_format(with_normal, 1, position_only);
    const int32_t pn_format = hal->add_vertex_format(with_normal, 2, coloured);
    ASSERT_GE(p_format, 0);
    ASSERT_GE(pn_format, 0);

    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    hal->clear(true, false, grey, 1.0f);
    trace_lines_c lines;
    hal->log = &lines;
    // One triangle over the whole viewport in clip space, with a green normal.
    const float triangle[15] = {-1, 1, 0, 1, 0, 3, 1, 0, 1, 0, -1, -3, 0, 1, 0};
    // The same three positions with no normal, 8 bytes apart.
    const float positions[6] = {-1, 1, 3, 1, -1, -3};
    // Each draw resets all pending state and always uses the coloured shader. Only the format and
    // vertex data differ.
    const auto draw = [&](int32_t format, const float* vertices, int32_t stride) {
        hal->reset(HAL_RESET_ALL);
        hal->pending_shader = coloured;
        hal->pending_vertex_format = format;
        hal->pending_depth_state = hal->defaults.dep_no_test;
        hal->draw_from_memory(OZMSDK_PRIM_TRIANGLE_LIST, vertices, 3, stride);
    };
    const int32_t draws = hal->draw_calls;
    draw(p_format, positions, 8);
    // The second refusal of the same pair writes no second log line.
    draw(p_format, positions, 8);
    EXPECT_EQ(hal->draw_calls, draws);
    // Nothing was drawn, so the grey clear remains: 0.5 * 255 = 127.5 rounds to 128.
    EXPECT_EQ(at(hal_dx10_read_back(window), 32, 32), (rgba8_t{128, 128, 128, 255}));
    ASSERT_EQ(lines.lines.size(), 1u) << "said once";
    EXPECT_NE(lines.lines[0].find("coloured reads NORMAL0"), std::string::npos) << lines.lines[0];

    // With a format that has the normal, the draw goes through and outputs the green normal.
    draw(pn_format, triangle, 20);
    EXPECT_EQ(hal->draw_calls, draws + 1);
    EXPECT_EQ(at(hal_dx10_read_back(window), 32, 32), (rgba8_t{0, 255, 0, 255}));
}

// The recording back end that other tests draw on refuses the vertex
// formats a Direct3D 10 device refuses, and takes those it takes.
TEST_F(HalDx10, TheRecordingBackEndTakesTheVertexFormatsTheDeviceTakes) {
    const char* plain = "float4 main(float4 p: Position): SV_Position { return p; }";
    const char* white = "float4 main(): SV_Target { return float4(1, 1, 1, 1); }";
    const int32_t shader = hal->add_shader("plain", plain, nullptr, white, nullptr);
    ASSERT_GE(shader, 0);
    hal_recording_c recording;
    ASSERT_EQ(recording.add_shader("plain", plain, nullptr, white, nullptr), 0);
    const ozmsdk_format_desc_t position = {0, 1, 0, 3};
    // Thirty-three elements of two floats with usage 2, the first replaced by the position. The
    // cases below take the first 32 or all 33.
    std::vector<ozmsdk_format_desc_t> many(33, ozmsdk_format_desc_t{0, 2, 0, 2});
    many[0] = position;
    const struct {
        const char* what;
        std::vector<ozmsdk_format_desc_t> elements;
        bool taken;
    } cases[] = {
        {"floats, halves and bytes", {position, {1, 2, 1, 2}, {7, 3, 2, 4}, {0, 4, 1, 4}, {0, 5, 2, 1}}, true},
        {"32 elements", std::vector<ozmsdk_format_desc_t>(many.begin(), many.begin() + 32), true},
        {"33 elements", many, false},
        {"no element", {}, false},
        {"usage 0", {position, {0, 0, 0, 2}}, false},
        {"usage 6", {position, {0, 6, 0, 2}}, false},
        {"stream -1", {position, {-1, 2, 0, 2}}, false},
        {"stream 8", {position, {8, 2, 0, 2}}, false},
        {"no component", {position, {0, 2, 0, 0}}, false},
        {"five components", {position, {0, 2, 0, 5}}, false},
        {"three halves", {position, {0, 2, 1, 3}}, false},
        {"three bytes", {position, {0, 2, 2, 3}}, false},
        {"type 3", {position, {0, 2, 3, 2}}, false},
    };
    for (const auto& c : cases) {
        const auto count = int32_t(c.elements.size());
        // Each case must be taken or refused alike by the device and by the recording back end.
        EXPECT_EQ(hal->add_vertex_format(c.elements.data(), count, shader) >= 0, c.taken) << c.what << ": the device";
        EXPECT_EQ(recording.add_vertex_format(c.elements.data(), count, 0) >= 0, c.taken) << c.what << ": recorded";
    }
    // Nor for a shader that was never made.
    EXPECT_EQ(hal->add_vertex_format(&position, 1, shader + 1), -1);
    EXPECT_EQ(recording.add_vertex_format(&position, 1, 1), -1);
}

TEST_F(HalDx10, TargetsClearAndResize) {
    int32_t target = hal->add_render_target(32, 16, OZMSDK_IMG_FORMAT_RGBA8, 1, 0);
    // A readable depth target gets a shader resource view as well as its depth view.
    int32_t depth = hal->add_render_depth(32, 16, HAL_FORMAT_DEPTH24, 1, HAL_DEPTH_READABLE);
    ASSERT_GE(target, 0);
    ASSERT_GE(depth, 0);
    EXPECT_NE(hal->textures[size_t(depth)].srv, nullptr);  // readable depth
    hal->change_render_target(&target, 1, depth, nullptr);
    EXPECT_EQ(hal->current_target[0], target);
    // Only one colour target was passed, so the second slot reads -1.
    EXPECT_EQ(hal->current_target[1], -1);
    const float red[4] = {1, 0, 0, 1};
    hal->clear(true, true, red, 1.0f);
    // Resizing makes the texture anew at 40 x 20, together with its render-target and
    // shader-resource views.
    EXPECT_TRUE(hal->resize_target(target, 40, 20));
    D3D10_TEXTURE2D_DESC desc;
    static_cast<ID3D10Texture2D*>(hal->textures[size_t(target)].resource)->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 40u);
    EXPECT_EQ(desc.Height, 20u);
    EXPECT_NE(hal->textures[size_t(target)].rtv, nullptr);
    EXPECT_NE(hal->textures[size_t(target)].srv, nullptr);
    // Index 99 names no target, so nothing is resized.
    EXPECT_FALSE(hal->resize_target(99, 4, 4));
    // Back on the window's buffers, a colour clear clears the back buffer.
    hal->change_to_main_target();
    // After change_to_main_target, slot 7 of current_target reads -2.
    EXPECT_EQ(hal->current_target[7], -2);
    hal->clear(true, true, red, 1.0f);
    EXPECT_EQ(hal_dx10_read_back(window)[0], (rgba8_t{255, 0, 0, 255}));
    // Direct3D 10 fills only solid or wireframe, so point fill is refused.
    EXPECT_EQ(hal->add_rasterizer_state(HAL_CULL_NONE, HAL_FILL_POINT, false), -1);
    // A static vertex buffer with no initial data is refused.
    EXPECT_EQ(hal->add_vertex_buffer(64, HAL_BUFFER_STATIC, nullptr), -1);
}

TEST(HalWndDx10, TitleMultisamplingAndResize) {
    hal_wnd_dx10_c window(test_instance());
    // The API is set up before any device is made.
    ASSERT_TRUE(window.init_api());
    window.width = 320;
    window.height = 200;
    // More samples are asked for than the device may take; create_device lowers the count to one
    // the device accepts.
    window.samples = 8;
    ASSERT_TRUE(window.create_device(HAL_WND_CAPTION, nullptr));
    EXPECT_EQ(window.hal_kind(), OZMSDK_HAL_DX10);
    EXPECT_EQ(hal_window_title(window.hwnd), hal_test_banner + " - DX10 - (320x200)");
    // The largest of 8, 6, 4, ... the device takes (this machine's: 4).
    int32_t expected = 0;
    // Tries 8, 6, 4 and 2, stopping at the first count with any quality level. It stays 0 if none
    // has one.
    for (int32_t count = 8; count > 0 && expected == 0; count -= 2) {
        UINT levels = 0;
        if (SUCCEEDED(window.device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, UINT(count), &levels)) &&
            levels > 0) {
            expected = count;
        }
    }
    EXPECT_EQ(window.samples, expected);
    EXPECT_EQ(window.samples_in_use, expected);

    // The outer size is set, so the client area ends up smaller by the caption and borders. The
    // window's width and back buffer must follow the client rectangle.
    SetWindowPos(window.hwnd, nullptr, 0, 0, 300, 250, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(window.hwnd, &client);
    EXPECT_EQ(window.width, client.right);
    D3D10_TEXTURE2D_DESC desc;
    ASSERT_NE(window.back_buffer, nullptr);
    window.back_buffer->GetDesc(&desc);
    EXPECT_EQ(int32_t(desc.Width), client.right);
    EXPECT_EQ(int32_t(desc.Height), client.bottom);
    // After the resize the hal draws to the new back-buffer view.
    EXPECT_EQ(static_cast<hal_dx10_c*>(window.hal)->main_render, window.back_view);
    window.begin_frame();
    window.present();
    window.shutdown();
    // Shutdown drops both the hal and the device.
    EXPECT_EQ(window.hal, nullptr);
    EXPECT_EQ(window.device, nullptr);
    // A second shutdown on an already shut window must do no harm.
    window.shutdown();
}

}  // namespace

#endif
