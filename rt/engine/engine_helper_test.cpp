/*
 * Tests the overlay drawer against a recording HAL. The recording keeps every call as a string,
 * and this subclass also keeps a copy of each memory draw's vertices. Helpers filter the calls
 * into draws and colours, and each test checks batch counts, vertex counts, batch state and the
 * positions of selected vertices.
 */
#include "rt/engine/engine_helper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "rt/engine/engine_resources.h"
#include "rt/scene/trackable.h"
#include "testing/hal_recording.h"

namespace {

// The recording back end, also keeping the vertices of each memory draw.
struct vertex_hal_c : hal_recording_c {
    // The helper reuses its scratch array after every flush, so the vertices have to be copied at
    // draw time to be checked later.
    std::vector<std::vector<ozmsdk_vec3_c>> draws;
    void draw_from_memory(int32_t kind, const void* vertices, int32_t count, int32_t stride) override {
        hal_recording_c::draw_from_memory(kind, vertices, count, stride);
        const auto* v = static_cast<const ozmsdk_vec3_c*>(vertices);
        // count is in vertices, not primitives, so a draw of 256 segments stores 512 entries.
        draws.emplace_back(v, v + count);
    }
};

struct helper_fixture : ::testing::Test {
    vertex_hal_c hal;
    ozm_engine_resources_t res;
    // A uniform scale of 2 makes the mvp constant easy to recognise in the recorded calls.
    float mvp[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    ozm_engine_helper_c* helper = nullptr;

    // The calls and draws made during setup are cleared, so each test sees only what the helper
    // itself issued.
    void SetUp() override {
        hal.create_default_states();
        res.shd_color = hal.add_shader("ozm_color", "v", nullptr, "f", nullptr);
        const ozmsdk_format_desc_t position = {0, 1, 0, 3};
        res.vf_position = hal.add_vertex_format(&position, 1, res.shd_color);
        helper = new ozm_engine_helper_c(&hal, mvp, &res);
        hal.calls.clear();
        hal.draws.clear();
    }
    void TearDown() override { delete helper; }

    // In the recorded draw strings, stride 12 is sizeof(ozmsdk_vec3_c) as passed by the helper.
    std::vector<std::string> drawn() const {
        std::vector<std::string> out;
        for (const std::string& c : hal.calls)
            if (c.rfind("draw_from_memory", 0) == 0) out.push_back(c);
        return out;
    }
    // The colours of the batches, in order ("col" constants).
    std::vector<std::string> colors() const {
        std::vector<std::string> out;
        for (const std::string& c : hal.calls)
            if (c.rfind("constant col", 0) == 0) out.push_back(c.substr(13));
        return out;
    }
    // The colour of each draw: the last "col" before it.
    std::vector<std::string> draw_colors() const {
        // A colour carries over to every draw until the next "col" constant, which is how a batch
        // flushed at 256 keeps its colour.
        std::vector<std::string> out;
        std::string color;
        for (const std::string& c : hal.calls) {
            if (c.rfind("constant col", 0) == 0) color = c.substr(13);
            if (c.rfind("draw_from_memory", 0) == 0) out.push_back(color);
        }
        return out;
    }
    // The match is exact, not a prefix match.
    bool has(const std::string& call) const {
        for (const std::string& c : hal.calls)
            if (c == call) return true;
        return false;
    }
};

// The rows cover no segment, one, a full batch and one past it; 257 segments give a full
// 512-vertex draw and then a 2-vertex draw from end_lines.
TEST_F(helper_fixture, batches_flush_at_256_segments) {
    struct row_t {
        int segments;
        std::vector<std::string> draws;
    };
    const row_t rows[] = {
        {0, {}},
        {1, {"draw_from_memory 4 count 2 stride 12"}},
        {256, {"draw_from_memory 4 count 512 stride 12"}},
        {257, {"draw_from_memory 4 count 512 stride 12", "draw_from_memory 4 count 2 stride 12"}},
    };
    for (const row_t& row : rows) {
        hal.calls.clear();
        helper->begin_lines(1, 0, 0, 1, true);
        for (int i = 0; i < row.segments; ++i) helper->draw_line({float(i), 0, 0}, {float(i), 1, 0});
        // The check runs before end_lines, to prove the flush happens on the 256th segment itself.
        if (row.segments == 256) {
            EXPECT_EQ(drawn().size(), 1u) << "the 256th segment flushes at once";
        }
        helper->end_lines();
        EXPECT_EQ(drawn(), row.draws) << row.segments << " segments";
    }
}

// Alpha 1.0 replaces and 0.999999f already blends. The expected depth state is -1 with the depth
// test on, and dep_no_test with it off.
TEST_F(helper_fixture, batch_state_follows_the_alpha_and_depth_test) {
    struct row_t {
        float alpha;
        bool depth_test;
        int32_t blend;
        int32_t depth;
    };
    const row_t rows[] = {
        {1.0f, true, hal.defaults.bnd_put, -1},
        {0.999999f, true, hal.defaults.bnd_bnd, -1},
        {0.5f, false, hal.defaults.bnd_bnd, hal.defaults.dep_no_test},
    };
    for (const row_t& row : rows) {
        hal.calls.clear();
        helper->begin_lines(0.25f, 0.5f, 0.75f, row.alpha, row.depth_test);
        EXPECT_EQ(hal.current_shader, res.shd_color);
        EXPECT_EQ(hal.current_vertex_format, res.vf_position);
        EXPECT_EQ(hal.current_blend_state, row.blend) << row.alpha;
        EXPECT_EQ(hal.current_depth_state, row.depth);
        EXPECT_EQ(hal.current_rasterizer_state, hal.defaults.ras_cull_front);
        // The fixture's matrix goes both into the mvp constant and into the HAL's line_transform
        // copy.
        EXPECT_TRUE(has("constant mvp 2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1"));
        EXPECT_EQ(hal.line_transform[0], 2.0f);
        EXPECT_EQ(hal.line_color[3], row.alpha);
        helper->end_lines();
        // Opening and closing a batch with nothing queued must issue no draw call.
        EXPECT_TRUE(drawn().empty()) << "begin then end draws nothing";
    }
}

// Both grid batches must carry the replacement matrix, so every mvp constant is checked.
TEST_F(helper_fixture, a_line_transform_replaces_the_view_projection) {
    const float own[16] = {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1};
    helper->line_transform = own;
    helper->draw_grid();
    for (const std::string& c : hal.calls) {
        if (c.rfind("constant mvp", 0) == 0) {
            EXPECT_EQ(c, "constant mvp 3 0 0 0 0 3 0 0 0 0 3 0 0 0 0 1");
        }
    }
}

// Two draws: 28 grey lines (56 vertices), then 2 black lines (4 vertices).
TEST_F(helper_fixture, grid_is_28_grey_lines_then_two_black_centre_lines) {
    helper->draw_grid();
    ASSERT_EQ(drawn(), (std::vector<std::string>{"draw_from_memory 4 count 56 stride 12",
                                                 "draw_from_memory 4 count 4 stride 12"}));
    EXPECT_EQ(draw_colors(), (std::vector<std::string>{"0.1 0.1 0.1 1", "0 0 0 1"}));
    EXPECT_EQ(hal.current_depth_state, -1) << "the grid is depth-tested";
    // This literal agrees with the helper's value just below 28.672 within the tolerance of
    // EXPECT_FLOAT_EQ.
    const float E = 28.671999f;
    // Lines every 4.096 units, none through the centre in the grey batch.
    float lowest = 1e9f, highest = -1e9f;
    // Each grid position queues a line of constant x and then the crossing line of constant y, so
    // vertices k and k + 1 form the first line and k + 2 and k + 3 the second.
    for (size_t k = 0; k < 56; k += 4) {
        const ozmsdk_vec3_c &a = hal.draws[0][k], &b = hal.draws[0][k + 1];
        EXPECT_EQ(a.x, b.x);
        EXPECT_FLOAT_EQ(a.y, -E);
        EXPECT_FLOAT_EQ(b.y, E);
        EXPECT_NE(a.x, 0.0f);
        // Multiples of 4.096 leave a remainder near 0.
        EXPECT_NEAR(std::remainder(a.x, 4.096f), 0.0f, 1e-4f);
        lowest = std::min(lowest, a.x);
        highest = std::max(highest, a.x);
        EXPECT_EQ(hal.draws[0][k + 2].y, a.x) << "the crossing line at the same place";
    }
    EXPECT_FLOAT_EQ(lowest, -E);
    EXPECT_FLOAT_EQ(highest, E);
    EXPECT_LT(E, 28.672f);
    for (const ozmsdk_vec3_c& v : hal.draws[1]) EXPECT_EQ(v.z, 0.0f);
}

// draw_box opens its own batch, which drops the two queued segments, and closes it with its 12
// edges. The outer end_lines then finds nothing to draw, so only the box's 24 vertices appear.
TEST_F(helper_fixture, own_batches_drop_what_was_queued) {
    helper->begin_lines(1, 1, 1, 1, true);
    helper->draw_line({0, 0, 0}, {1, 0, 0});
    helper->draw_line({0, 0, 0}, {0, 1, 0});
    const float box[6] = {-1, -1, -1, 1, 1, 1}, white[4] = {1, 1, 1, 1};
    helper->draw_box({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, box, white, true);
    helper->end_lines();
    EXPECT_EQ(drawn(), (std::vector<std::string>{"draw_from_memory 4 count 24 stride 12"}));
}

// Expected vertex counts: circle 32 x 2, cone 36 x 2, cylinder 68 x 2, rectangle 6 x 2.
TEST_F(helper_fixture, shapes_queue_their_segment_counts) {
    const ozmsdk_vec3_c o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    helper->begin_lines(1, 1, 1, 1, true);
    helper->draw_circle(o, x, y, 2);
    helper->end_lines();
    helper->begin_lines(1, 1, 1, 1, true);
    helper->draw_cone(o, x, y, z, 3, 1);
    helper->end_lines();
    helper->begin_lines(1, 1, 1, 1, true);
    helper->draw_cylinder(o, x, y, z, 1, 1);
    helper->end_lines();
    helper->begin_lines(1, 1, 1, 1, true);
    helper->draw_rect(o, x, y, 1);
    helper->end_lines();
    EXPECT_EQ(drawn(), (std::vector<std::string>{
                           "draw_from_memory 4 count 64 stride 12", "draw_from_memory 4 count 72 stride 12",
                           "draw_from_memory 4 count 136 stride 12", "draw_from_memory 4 count 12 stride 12"}));
    // Every circle point lies at radius 2; the cone's circle 3 units below the apex.
    for (const ozmsdk_vec3_c& v : hal.draws[0]) EXPECT_NEAR(std::hypot(v.x, v.y), 2.0f, 1e-5f);
    // The first vertex of the cone batch is a point on the base circle, whose centre is 3 along -z
    // from the apex at the origin.
    EXPECT_FLOAT_EQ(hal.draws[1][0].z, -3.0f);
    // The rectangle's first side runs from (-1, -1) to (1, -1).
    EXPECT_EQ(hal.draws[3][0].x, -1.0f);
    EXPECT_EQ(hal.draws[3][0].y, -1.0f);
    EXPECT_EQ(hal.draws[3][1].x, 1.0f);
    EXPECT_EQ(hal.draws[3][1].y, -1.0f);
}

// Each pivot arrow has 20 segments, so 40 vertices per colour. Vertex 0 is the first head corner
// at 0.8 x 10, and vertex 1 is the tip.
TEST_F(helper_fixture, pivot_axes_and_camera_batches) {
    helper->draw_pivot({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, false);
    EXPECT_EQ(draw_colors(), (std::vector<std::string>{"1 0 0 1", "0 0.5 0 1", "0 0 1 1"}));
    for (const std::string& d : drawn()) EXPECT_EQ(d, "draw_from_memory 4 count 40 stride 12");
    // The X arrow's tip is at size along X; its head starts at 0.8 of it.
    EXPECT_EQ(hal.draws[0][1].x, 10.0f);
    EXPECT_FLOAT_EQ(hal.draws[0][0].x, 8.0f);
    hal.calls.clear();
    hal.draws.clear();
    helper->draw_axes({1, 1, 1}, {1, 0, 0}, {0, 1, 0}, 2, true);
    ASSERT_EQ(drawn().size(), 3u);
    // The third ray starts at z = 1 and runs 2 along X x Y = z, ending at z = 3.
    EXPECT_EQ(hal.draws[2][1].z, 3.0f) << "the third axis is X x Y";
    hal.calls.clear();
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    helper->draw_camera({0, 0, 0}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}, 2, grey, true);
    // Four edges from the eye and four far edges make 16 vertices.
    EXPECT_EQ(drawn(), (std::vector<std::string>{"draw_from_memory 4 count 16 stride 12"}));
}

// A camera 100 units behind the origin looking along +X.
ozm_trackable_c tracker_camera() {
    // With X = (0, -1, 0) and Y = (0, 0, 1) the camera's Z comes out as +X, as the test below
    // asserts, so the origin is at depth 100.
    ozm_trackable_c camera(1);
    camera.set_O({-100, 0, 0});
    camera.set_XY({0, -1, 0}, {0, 0, 1});
    return camera;
}

TEST_F(helper_fixture, tracker_draw_calls) {
    const ozm_trackable_c camera = tracker_camera();
    ASSERT_FLOAT_EQ(camera.Z.x, 1.0f);
    const ozmsdk_vec3_c o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0};
    struct row_t {
        const char* what;
        int mode;
        int flags;
        size_t draws;
    };
    // The mode picks the tracker function in the switch below, and draws is the expected number of
    // memory draws for each mode and flag set.
    const row_t rows[] = {
        {"move", 2, 0, 12}, {"move X-Y plane", 2, 3, 13}, {"move all axes", 2, 7, 12},
        {"rotate", 3, 0, 9},  {"rotate X", 3, 1, 9},        {"scale", 4, 0, 12},
        {"scale all", 4, 255, 13}, {"scale Y-Z plane", 4, 6, 13}, {"pivot", 0, 0, 2},
    };
    for (const row_t& row : rows) {
        hal.calls.clear();
        switch (row.mode) {
        // A scale of 0.18431999 at depth 100 gives the length L = 18.431999 used by the tests
        // below.
        case 2: helper->draw_tracker_move(o, x, y, row.flags, camera, 0.18431999f, false); break;
        case 3: helper->draw_tracker_rotate(o, x, y, row.flags, camera, 0.18431999f, false); break;
        case 4: helper->draw_tracker_scale(o, x, y, row.flags, camera, 0.18431999f, false); break;
        default: helper->draw_tracker_pivot(o, x, y, camera, 0.18431999f, false); break;
        }
        EXPECT_EQ(drawn().size(), row.draws) << row.what;
        // With depth_test false, every tracker leaves the HAL without a depth test.
        EXPECT_EQ(hal.current_depth_state, hal.defaults.dep_no_test) << row.what;
    }
}

TEST_F(helper_fixture, move_tracker_flag_1_turns_only_x_yellow) {
    helper->draw_tracker_move({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, tracker_camera(), 0.18431999f, false);
    const std::vector<std::string> expected = {
        "1 1 0 1", "0 0.5 0 1", "0 0 1 1",                       // axis lines, X highlighted
        "1 0 0 1", "0 0.5 0 1", "0 0 1 1",                       // outlines keep their colours
        "1 1 0 1", "0.333333 0.333333 0 1",                      // X head: sides and base
        "0 0.5 0 1", "0 0.166667 0 1", "0 0 1 1", "0 0 0.333333 1"};
    // The first six colours are the three axis lines and then the three outlines. Each head is two
    // draws, its sides in the full colour and its base at a third of it: 1 becomes 0.333333, and
    // 0.5 becomes 0.166667.
    EXPECT_EQ(draw_colors(), expected);
    // The X line reaches L = 100 x 0.18431999; its head is a cone of 16
    // side triangles with its apex on the line's end.
    const float L = 100 * 0.18431999f;
    EXPECT_FLOAT_EQ(hal.draws[0][1].x, L);
    // 48 vertices are 16 triangles. The apex is at L and the base at 0.8 L, so the head is 0.2 L
    // long, and its radius is 0.2 of that length, 0.04 L.
    ASSERT_EQ(hal.draws[6].size(), 48u);
    EXPECT_FLOAT_EQ(hal.draws[6][0].x, L);
    EXPECT_FLOAT_EQ(hal.draws[6][1].x, 0.8f * L);
    EXPECT_NEAR(std::hypot(hal.draws[6][1].y, hal.draws[6][1].z), 0.2f * 0.2f * L, 1e-5f);
}

TEST_F(helper_fixture, plane_patch_is_translucent_yellow_and_pivot_colours) {
    // Flags 5 select the Z-X plane, whose patch is drawn first in half-transparent yellow with
    // bnd_bnd. The opaque batches that follow leave bnd_put as the last blend state.
    helper->draw_tracker_move({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 5, tracker_camera(), 0.18431999f, false);
    ASSERT_FALSE(draw_colors().empty());
    EXPECT_EQ(draw_colors()[0], "1 1 0 0.5");
    EXPECT_EQ(hal.current_blend_state, hal.defaults.bnd_put);
    EXPECT_TRUE(has("blend_state " + std::to_string(hal.defaults.bnd_bnd)));
    // The Z-X patch spans d = L / 3 along Z and X.
    const float d = 100 * 0.18431999f / 3;
    EXPECT_FLOAT_EQ(hal.draws[0][1].z, d);
    EXPECT_FLOAT_EQ(hal.draws[0][2].x, d);
    hal.calls.clear();
    helper->draw_tracker_pivot({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, tracker_camera(), 0.18431999f, false);
    // The pivot tracker draws two batches, red and then a 0.25 grey.
    EXPECT_EQ(draw_colors(), (std::vector<std::string>{"1 0 0 1", "0.25 0.25 0.25 1"}));
}

TEST_F(helper_fixture, tracker_behind_the_camera_is_mirrored) {
    // Vertex 1 of the first batch is the tip of the X arrow. A depth of -100 times 0.5 gives L =
    // -50, so the tip lands at -200 - 50.
    helper->draw_tracker_pivot({-200, 0, 0}, {1, 0, 0}, {0, 1, 0}, tracker_camera(), 0.5f, false);
    // Depth -100, so L = -50: the X arrow points back along -X.
    EXPECT_FLOAT_EQ(hal.draws[0][1].x, -250.0f);
}

}  // namespace
