// The interface's own behaviour, driven through the recording back end:
// the order apply pushes state in, the statistics, the profiler, the preset
// states and the file loaders.

#include "rt/hal/hal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "testing/hal_recording.h"
#include "testing/temp_folder.h"

namespace {

using lines_t = std::vector<std::string>;

// Each row is a kind, a vertex count and the expected primitives: a triangle list of 7 vertices
// gives 7 / 3 = 2 whole triangles, and a strip of 1 vertex gives 0 rather than -1.
TEST(HalPrimitiveCount, FollowsTheKindsTable) {
    struct {
        int kind, vertices, primitives;
    } cases[] = {
        {0, 7, 2}, {0, 9, 3}, {0, 2, 0},  // triangle list: whole triangles only
        {1, 5, 3}, {2, 5, 3}, {2, 1, 0},  // fan and strip: n - 2, never below 0
        {4, 7, 3}, {5, 4, 3}, {5, 1, 0},  // line list n / 2, line strip n - 1
        {7, 9, 9},                        // points
        {3, 9, 0}, {6, 9, 0}, {8, 9, 0}, {-1, 9, 0},  // unused kinds draw nothing
    };
    // One loop covers every row, so the kind and count are streamed to show which one failed.
    for (const auto& c : cases) {
        EXPECT_EQ(hal_primitive_count(c.kind, c.vertices), c.primitives) << c.kind << " " << c.vertices;
    }
    // Sizes in bytes for element type numbers 0 to 2 are 4, 2 and 1; type 3 gives 0.
    EXPECT_EQ(hal_element_type_size(0), 4);
    EXPECT_EQ(hal_element_type_size(1), 2);
    EXPECT_EQ(hal_element_type_size(2), 1);
    EXPECT_EQ(hal_element_type_size(3), 0);
}

// Every piece of pending state set to a value of its own, so that each bind
// shows up once.
void set_everything(hal_c& hal) {
    hal.pending_shader = 0;
    hal.pending_vertex_format = 1;
    // Distinct numbers make each recorded line traceable: stream i gets buffer 10 + i at offset 64
    // * i, so stream 3 is buffer 13 at offset 192.
    for (int i = 0; i < 8; ++i) {
        hal.pending_vertex_buffer[i] = 10 + i;
        hal.pending_offset[i] = uint64_t(i) * 64;
    }
    hal.pending_index_buffer = 2;
    hal.pending_depth_state = 3;
    hal.pending_blend_state = 4;
    hal.pending_rasterizer_state = 5;
}

TEST(HalApply, BindsShaderFormatStreamsThenIndexDepthBlendRasterizer) {
    hal_recording_c hal;
    hal.add_shader("a", "vs", nullptr, "ps", nullptr);
    // Adding the shader is itself recorded, so the log is emptied before the apply under test.
    hal.calls.clear();
    set_everything(hal);
    hal.apply();
    // apply binds in a fixed order: shader, format, the eight streams by slot, then index buffer,
    // depth, blend and rasterizer state.
    const lines_t expected = {
        "shader 0",          "vertex_format 1",     "vertex_buffer 0 10 0",   "vertex_buffer 1 11 64",
        "vertex_buffer 2 12 128", "vertex_buffer 3 13 192", "vertex_buffer 4 14 256", "vertex_buffer 5 15 320",
        "vertex_buffer 6 16 384", "vertex_buffer 7 17 448", "index_buffer 2",   "depth_state 3",
        "blend_state 4",     "rasterizer_state 5",
    };
    EXPECT_EQ(hal.calls, expected);
    // applies counts every apply call, including the second one below that binds nothing.
    EXPECT_EQ(hal.applies, 1);
    // The pending values stay: a second apply finds everything bound.
    hal.calls.clear();
    hal.apply();
    // Every pending value already matches what is bound, so no bind reaches the device.
    EXPECT_TRUE(hal.calls.empty());
    EXPECT_EQ(hal.pending_rasterizer_state, 5);
    EXPECT_EQ(hal.applies, 2);
}

TEST(HalApply, PendingMinusTwoLeavesThatStateAlone) {
    hal_recording_c hal;
    set_everything(hal);
    hal.apply();
    hal.calls.clear();

    // -2 is skipped, where -1 (bind nothing) would reach the device.
    hal.pending_shader = -2;
    hal.pending_vertex_format = -2;
    for (int i = 0; i < 8; ++i) hal.pending_vertex_buffer[i] = -2;
    // Slot 3 alone gets -1, so one stream unbind shows among the skipped slots; its pending offset
    // is still 192.
    hal.pending_vertex_buffer[3] = -1;
    hal.pending_index_buffer = -2;
    hal.pending_depth_state = -1;
    hal.pending_blend_state = -2;
    hal.pending_rasterizer_state = -2;
    hal.apply();
    // Only the two -1 values produce binds; the stream line keeps the old offset 3 * 64 = 192.
    EXPECT_EQ(hal.calls, (lines_t{"vertex_buffer 3 -1 192", "depth_state -1"}));
    // A skipped state keeps its binding from the first apply: shader 0 and blend state 4.
    EXPECT_EQ(hal.current_shader, 0);
    EXPECT_EQ(hal.current_blend_state, 4);
    // The call counts even though it bound only two things.
    EXPECT_EQ(hal.applies, 2);
}

TEST(HalApply, ResetThenApplyUnbindsEverything) {
    hal_recording_c hal;
    set_everything(hal);
    hal.apply();
    hal.reset(HAL_RESET_ALL);
    EXPECT_EQ(hal.resets, 2);  // one at construction, through reset_device_state
    // reset only sets pending values to -1; this apply is what unbinds at the device, so every
    // current value reads -1 and every offset 0.
    hal.apply();
    EXPECT_EQ(hal.current_shader, -1);
    EXPECT_EQ(hal.current_vertex_format, -1);
    EXPECT_EQ(hal.current_index_buffer, -1);
    EXPECT_EQ(hal.current_depth_state, -1);
    EXPECT_EQ(hal.current_blend_state, -1);
    EXPECT_EQ(hal.current_rasterizer_state, -1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(hal.current_vertex_buffer[i], -1);
        EXPECT_EQ(hal.current_offset[i], 0u);
    }
}

TEST(HalReset, ClearsOnlyTheGroupsOfTheMask) {
    hal_recording_c hal;
    struct {
        int mask;
        int* field;
    } groups[] = {
        {0x1, &hal.pending_shader},       {0x2, &hal.pending_vertex_format},  {0x4, &hal.pending_vertex_buffer[7]},
        {0x8, &hal.pending_index_buffer}, {0x10, &hal.pending_depth_state},   {0x20, &hal.pending_blend_state},
        {0x40, &hal.pending_rasterizer_state},
    };
    // For each bit, every field starts at 0 or above, one bit is reset, and exactly its field must
    // read -1; bit 0x4 covers the streams, checked through slot 7.
    for (const auto& group : groups) {
        set_everything(hal);
        hal.reset(group.mask);
        for (const auto& other : groups) {
            if (other.field == group.field) {
                EXPECT_EQ(*other.field, -1) << group.mask;
            } else {
                // set_everything gives every field a value of 0 or more, so a -1 here means the
                // mask reached another group.
                EXPECT_GE(*other.field, 0) << group.mask << " cleared " << other.mask;
            }
        }
    }
    set_everything(hal);
    hal.reset(HAL_RESET_VERTEX_BUFFERS);
    // Clearing the stream group also zeroes the offsets, not only the buffer numbers: slot 5 held
    // 320.
    EXPECT_EQ(hal.pending_offset[5], 0u);
}

TEST(HalResetDeviceState, ForgetsBindingsAndTextureBytes) {
    hal_recording_c hal;
    set_everything(hal);
    hal.apply();
    // Only the first target_slots render-target slots are cleared; 4 here leaves slots 4 to 7 as
    // they were.
    hal.target_slots = 4;
    for (int i = 0; i < 8; ++i) {
        hal.current_target[i] = 7;
        hal.current_face[i] = 3;
    }
    // Starting from -2 shows the depth target is set to -1 whatever it held.
    hal.current_depth_target = -2;
    hal.texture_bytes = 1 << 20;
    hal.reset_frame_stats();
    hal.reset_device_state();
    EXPECT_EQ(hal.current_shader, -1);
    EXPECT_EQ(hal.current_vertex_buffer[2], -1);
    EXPECT_EQ(hal.current_offset[2], 0u);
    EXPECT_EQ(hal.pending_shader, -1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(hal.current_target[i], -1);
        EXPECT_EQ(hal.current_face[i], 0);
    }
    EXPECT_EQ(hal.current_target[4], 7);  // beyond the device's slots
    EXPECT_EQ(hal.current_depth_target, -1);
    EXPECT_EQ(hal.texture_bytes, 0);
    // The count is 1 rather than 2 because reset_frame_stats zeroed the construction's reset
    // before this call.
    EXPECT_EQ(hal.resets, 1);
}

TEST(HalDefaultStates, CreatesTheSeventeenPresetsInOrder) {
    hal_recording_c hal;
    hal.create_default_states();
    // Eight samplers (filters 0 to 3 with clamp field 111, then again with 000), four blend, three
    // rasterizer and two depth states: 17 records, each numbered from 0 within its kind.
    const lines_t expected = {
        "add_sampler_state 0 filter 0 clamp 111 extra 0", "add_sampler_state 1 filter 1 clamp 111 extra 0",
        "add_sampler_state 2 filter 2 clamp 111 extra 0", "add_sampler_state 3 filter 3 clamp 111 extra 0",
        "add_sampler_state 4 filter 0 clamp 000 extra 0", "add_sampler_state 5 filter 1 clamp 000 extra 0",
        "add_sampler_state 6 filter 2 clamp 000 extra 0", "add_sampler_state 7 filter 3 clamp 000 extra 0",
        "add_blend_state 0 2 1 op 1 mask 15",             "add_blend_state 1 2 2 op 1 mask 15",
        "add_blend_state 2 9 1 op 1 mask 15",             "add_blend_state 3 5 6 op 1 mask 15",
        "add_rasterizer_state 0 cull 1 fill 3 msaa 1",    "add_rasterizer_state 1 cull 3 fill 3 msaa 1",
        "add_rasterizer_state 2 cull 2 fill 3 msaa 1",    "add_depth_state 0 test 0 write 0 cmp 4",
        "add_depth_state 1 test 1 write 0 cmp 4",
    };
    EXPECT_EQ(hal.calls, expected);
    // The defaults record holds the index each preset received, for callers to bind by.
    const hal_default_states_t& d = hal.defaults;
    EXPECT_EQ(d.smp_nearst_c, 0);
    EXPECT_EQ(d.smp_trlinr_w, 7);
    EXPECT_EQ(d.bnd_bnd, 3);
    EXPECT_EQ(d.ras_cull_back, 1);
    EXPECT_EQ(d.ras_cull_front, 2);
    EXPECT_EQ(d.dep_no_write, 1);
}

TEST(HalHudProjection, MapsPixelsToClipSpaceWithYDown) {
    hal_recording_c hal;
    hal.set_hud_projection(0, 0, 1024, 768);
    // Scale is 2 / size so the full width spans clip -1 to 1; y is negated so pixel rows grow
    // downwards while clip y grows upwards.
    EXPECT_FLOAT_EQ(hal.hud_scale_x, 2.0f / 1024);
    EXPECT_FLOAT_EQ(hal.hud_scale_y, -2.0f / 768);
    // Offset x of -1 puts pixel column 0 at the left clip edge; offset y of +1 puts row 0 at the
    // top.
    EXPECT_FLOAT_EQ(hal.hud_offset_x, -1.0f);
    EXPECT_FLOAT_EQ(hal.hud_offset_y, 1.0f);
    // The bottom-right pixel corner lands on clip (1, -1).
    EXPECT_FLOAT_EQ(1024 * hal.hud_scale_x + hal.hud_offset_x, 1.0f);
    EXPECT_FLOAT_EQ(768 * hal.hud_scale_y + hal.hud_offset_y, -1.0f);
}

// Three shaders named so that the rows show padding and cutting.
struct shader_stats_fixture : ::testing::Test {
    void SetUp() override {
        a = hal.add_shader("ozm_env", "vs", nullptr, "ps", nullptr);
        b = hal.add_shader("ozm_brdfD_000000_long_name", "vs", nullptr, "ps", nullptr);
        // Frame statistics are cleared after the shaders are added, so each case starts with no
        // rows and no counts.
        hal.reset_frame_stats();
    }
    // 3 * triangles vertices of a triangle list make exactly that many primitives, so each row's
    // prims equals the triangles asked for.
    void bind_and_draw(int shader, int triangles) {
        hal.pending_shader = shader;
        hal.apply();
        hal.draw(OZMSDK_PRIM_TRIANGLE_LIST, 0, 3 * triangles);
    }
    hal_recording_c hal;
    // Stay -1 until SetUp stores the indices add_shader returns.
    int a = -1, b = -1;
};

TEST_F(shader_stats_fixture, RowsAreRunsOfConsecutiveBinds) {
    bind_and_draw(a, 1);
    bind_and_draw(b, 2);
    bind_and_draw(a, 4);
    ASSERT_EQ(hal.shader_row, 2);  // A, B, A: three rows
    // Names are cut or padded with spaces to 16 characters: the 7-character name gets 9 spaces,
    // the long one keeps its first 16.
    EXPECT_STREQ(hal.shader_stats[0].name, "ozm_env         ");
    EXPECT_STREQ(hal.shader_stats[1].name, "ozm_brdfD_000000");
    EXPECT_EQ(hal.shader_stats[2].shader, a);
    // The third row counts only its own 4 triangles, not the first row's 1.
    EXPECT_EQ(hal.shader_stats[2].prims, 4);
    EXPECT_EQ(hal.shader_stats[1].calls, 1);
    EXPECT_EQ(hal.draw_calls, 3);
    // Totals run over all rows: 1 + 2 + 4 = 7 primitives.
    EXPECT_EQ(hal.primitives, 7);
    EXPECT_EQ(hal.applies, 3);
}

TEST_F(shader_stats_fixture, RepeatedBindsOfOneShaderShareARow) {
    // A row opens only when the bound shader changes, so three binds of a share row 0 with 3 sets,
    // 3 calls and 2 * 3 = 6 primitives.
    for (int i = 0; i < 3; ++i) bind_and_draw(a, 2);
    EXPECT_EQ(hal.shader_row, 0);
    EXPECT_EQ(hal.shader_stats[0].sets, 3);
    EXPECT_EQ(hal.shader_stats[0].calls, 3);
    EXPECT_EQ(hal.shader_stats[0].prims, 6);
}

TEST_F(shader_stats_fixture, NoShaderAddsNoRowAndRowsStopAtSixteen) {
    // Shader -1 counts its draw but opens no row.
    bind_and_draw(-1, 1);
    EXPECT_EQ(hal.shader_row, -1);
    EXPECT_EQ(hal.draw_calls, 1);
    // Alternating b and a opens a row per bind: rows 0 to 15 take the first 16 binds, row 15 being
    // a, and the last four leave the rows alone.
    for (int i = 0; i < 20; ++i) bind_and_draw(i % 2 ? a : b, 1);
    EXPECT_EQ(hal.shader_row, 16);  // one past the last row, which stays written
    EXPECT_EQ(hal.shader_stats[15].shader, a);
    // Draws still count past the last row: 1 + 20 = 21.
    EXPECT_EQ(hal.draw_calls, 21);
    // The next frame starts at the first row again.
    hal.reset_frame_stats();
    EXPECT_EQ(hal.draw_calls, 0);
    EXPECT_EQ(hal.shader_row, -1);
    bind_and_draw(b, 1);
    EXPECT_EQ(hal.shader_row, 0);
}

TEST(HalProfiler, KeepsThirtyTwoEntriesAndCountsOn) {
    hal_recording_c hal;
    hal.reset_frame_stats();
    hal.profile_mark("Scene render pass that is long", 0, 1.5f);
    hal.profile_mark("HUD", 1, 0.25f);
    // Profile names are cut or padded with spaces to 20 characters.
    EXPECT_STREQ(hal.profile[0].name, "Scene render pass th");
    EXPECT_STREQ(hal.profile[1].name, "HUD                 ");
    EXPECT_EQ(hal.profile[0].kind, 0);
    EXPECT_FLOAT_EQ(hal.profile[1].ms, 0.25f);
    // Fills entries 2 to 31, so entry i holds i milliseconds.
    for (int i = 2; i < 32; ++i) hal.profile_mark("x", 1, float(i));
    // All 32 entries are used, so this mark is dropped and entry 31 keeps 31 ms.
    hal.profile_mark("33rd", 2, 99.0f);
    EXPECT_EQ(hal.profile_count, 32);
    EXPECT_FLOAT_EQ(hal.profile[31].ms, 31.0f);
    // A new frame starts writing at entry 0 again.
    hal.reset_frame_stats();
    hal.profile_mark("next frame", 1, 2.0f);
    EXPECT_EQ(hal.profile_count, 0);
    EXPECT_STREQ(hal.profile[0].name, "next frame          ");
}

TEST(HalStatsText, CountsEveryKindOfResource) {
    hal_recording_c hal;
    hal.create_default_states();
    img_c image(4, 4, OZMSDK_IMG_FORMAT_RGBA8, 1, 1, nullptr);
    // The texture and the render target below each count as a texture, giving TX 2.
    hal.create_texture(&image, 0);
    hal.add_render_target(64, 64, OZMSDK_IMG_FORMAT_RGBA8, 1, 0);
    hal.add_shader("s", "vs", nullptr, "ps", nullptr);
    hal.add_vertex_buffer(64, 0, nullptr);
    hal.add_index_buffer(6, 2, 0, nullptr);
    char text[128];
    hal.stats_text(text, sizeof text);
    // Counts of textures, shaders, vertex and index buffers and formats, then the four state
    // kinds; 8, 4, 2 and 3 are the presets.
    EXPECT_STREQ(text, "TX: 2 SH: 1 VB: 1 IB: 1 VF: 0 SS: 8 BS: 4 DS: 2 RS: 3");
    hal.status_text(text, sizeof text);
    // The recording back end reports an empty status.
    EXPECT_STREQ(text, "");
}

TEST(HalAddTexture, BuildsTheFullChainOnACopy) {
    hal_recording_c hal;
    img_c image(16, 8, OZMSDK_IMG_FORMAT_RGBA8, 1, 1, nullptr);
    // With a chain, 16 x 8 gets log2(16) + 1 = 5 levels; without one, only 1. Each call returns
    // the next texture index.
    EXPECT_EQ(hal.add_texture(&image, true, 3), 0);
    EXPECT_EQ(hal.add_texture(&image, false, 0), 1);
    EXPECT_EQ(hal.calls, (lines_t{"create_texture 0 16x8 format 4 mips 5 flags 3",
                                  "create_texture 1 16x8 format 4 mips 1 flags 0"}));
    EXPECT_EQ(image.mip_count, 1);  // the caller's image is left alone
}

class HalFiles : public temp_folder_test {};

TEST_F(HalFiles, TextureFileGetsItsChainAndAMissingFileMinusOne) {
    hal_recording_c hal;
    img_c image(8, 8, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    ASSERT_TRUE(image.save(at("wall.tga").c_str(), 0));
    // With a chain the 8 x 8 image gets log2(8) + 1 = 4 levels.
    EXPECT_EQ(hal.add_texture_file(at("wall.tga").c_str(), true, 0), 0);
    EXPECT_EQ(hal.add_texture_file(at("wall.tga").c_str(), false, 0), 1);
    // A file that cannot be read returns -1 and records nothing.
    EXPECT_EQ(hal.add_texture_file(at("missing.tga").c_str(), true, 0), -1);
    EXPECT_EQ(hal.calls, (lines_t{"create_texture 0 8x8 format 3 mips 4 flags 0",
                                  "create_texture 1 8x8 format 3 mips 1 flags 0"}));
}

TEST_F(HalFiles, ShaderFileIsNamedByItsTitleAndSplitIntoStages) {
    hal_recording_c hal;
    // The text is split at the two banner comments: what comes before the vertex banner is the
    // header, then the vertex and fragment parts, and the log shows which parts were found.
    std::string text =
        "float4x4 mvp;\n"
        "// Vertex Shader //\n////////////////////\nvs\n"
        "// Fragment Shader //\n//////////////////////\nps\n";
    EXPECT_EQ(hal.add_shader_file(write("shaders/ozm_color.fx", text).c_str()), 0);
    // A file without banners still reaches add_shader, named by its title, and add_shader returns
    // -1.
    EXPECT_EQ(hal.add_shader_file(write("plain.fx", "// only a comment\n").c_str()), -1);
    // A missing file never reaches add_shader, so it adds no line.
    EXPECT_EQ(hal.add_shader_file(at("missing.fx").c_str()), -1);
    EXPECT_EQ(hal.calls, (lines_t{"add_shader 0 ozm_color header vertex fragment", "add_shader -1 plain"}));
    // The name is the file title, without folder or extension.
    EXPECT_STREQ(hal.shader_name(0), "ozm_color");
}

// What a later engine test reads from the recorder: one engine-style draw.
TEST(HalRecording, RecordsAFrameInOrder) {
    hal_recording_c hal;
    int shader = hal.add_shader("ozm_color", "vs", nullptr, "ps", "hdr");
    // Two elements on stream 0: a 3-component float position and a 2-component float texture
    // coordinate.
    const ozmsdk_format_desc_t elements[] = {{0, 1, 0, 3}, {0, 2, 0, 2}};
    int format = hal.add_vertex_format(elements, 2, shader);
    // 20 bytes per vertex (five floats) times 3 vertices gives 60 bytes.
    int buffer = hal.add_vertex_buffer(60, 0, nullptr);
    int indices = hal.add_index_buffer(3, 2, 0, nullptr);
    hal.create_default_states();
    hal.calls.clear();

    // Without a pending shader, constants and textures go nowhere.
    const float mvp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // No shader is pending yet, so this constant is dropped and adds no line.
    hal.set_shader_constant("mvp", mvp, 64);
    // Every pending value becomes -1, so only the fields set below differ from what is bound.
    hal.reset(HAL_RESET_ALL);
    hal.pending_shader = shader;
    hal.pending_vertex_format = format;
    hal.pending_vertex_buffer[0] = buffer;
    hal.pending_index_buffer = indices;
    hal.pending_blend_state = hal.defaults.bnd_bnd;
    const float color[4] = {1, 0.5f, 0.25f, 1};
    // Constants and textures are recorded at once, ahead of the binds that apply makes.
    hal.set_shader_constant("col", color, 16);
    hal.set_texture("base", 0, hal.defaults.smp_linear_w);
    hal.apply();
    hal.draw_indexed(OZMSDK_PRIM_TRIANGLE_LIST, 0, 3, 0, 3);
    // Depth and rasterizer states stay -1 on both sides, so no line appears for them.
    const lines_t expected = {
        "constant col 1 0.5 0.25 1", "texture base 0 5", "shader 0", "vertex_format 0", "vertex_buffer 0 0 0",
        "index_buffer 0", "blend_state 3", "draw_indexed 0 first 0 count 3 vertices 0+3",
    };
    EXPECT_EQ(hal.calls, expected);
    EXPECT_STREQ(hal.shader_name(shader), "ozm_color");
    // Three indices of a triangle list make one primitive.
    EXPECT_EQ(hal.primitives, 1);
}

}  // namespace
