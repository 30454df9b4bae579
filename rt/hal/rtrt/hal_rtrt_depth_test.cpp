// Helper lines over the ray-traced frame hide behind the surfaces the
// render met nearer, as a depth-tested draw would: checked on the pixels of
// a room rendered by the back end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/image/img.h"
#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/sample_scenes_testing.h"
#include "render/scene/scene.h"
#include "rt/hal/rtrt/hal_rtrt.h"
#include "rt/hal/rtrt/hal_rtrt_frame.h"
#include "rt/hal/rtrt/rtrt_context.h"
#include "rt/math/mat4.h"
#include "rt/scene/camera.h"
#include "testing/poll_until.h"

namespace {

constexpr float metre = 8192.0f / 200.0f;  // world units
constexpr int32_t depth_width = 64, depth_height = 48;

// The engine's projection for the camera in a w x h window: w is the depth
// along the view.
ozmsdk_mat4_c view_projection(const ozm_camera_c& camera, int32_t w = depth_width, int32_t h = depth_height) {
    const float t = std::tan(camera.hfov * 0.5f * 3.14159265358979f / 180.0f);
    const float n = camera.znear, f = camera.zfar;
    const ozmsdk_mat4_c projection(1 / t, 0, 0, 0, 0, float(w) / (float(h) * t), 0, 0, 0, 0, f / (f - n),
                                   -f * n / (f - n), 0, 0, 1, 0);
    return projection * camera.lcs;
}

// Pixels of the image in the pure red of the lines (blue, green, red bytes).
int32_t red_pixels(const img_c& image) {
    int32_t count = 0;
    for (int32_t y = 0; y < image.h(); ++y) {
        for (int32_t x = 0; x < image.w(); ++x) {
            const uint8_t* p = image.pixel_at(x, y);
            count += p[0] == 0 && p[1] == 0 && p[2] == 255;
        }
    }
    return count;
}

// The closed room of the sample scenes from 1.5 m up, looking down at its
// floor, which the centre ray meets 2.9 m away, clear of the box.
TEST(HalRtrtDepth, LinesBehindTheRenderedSurfacesAreHidden) {
    hal_rtrt_frame_c view;
    hal_rtrt_c hal(&view);
    hal.begin_frame(depth_width, depth_height);
    ozm_camera_c camera;
    camera.set_O(ozmsdk_vec3_c(-1.5f, -2.2f, 1.5f) * metre);
    camera.set_from_dir(ozmsdk_vec3_c(0.6f, 0.8f, -0.6f).unit(), ozmsdk_vec3_c(0.8f, -0.6f, 0.0f));
    hal.create_default_states();
    const auto convert = [](lvx_scene_c& scene, trace_c*) { build_room_scene(scene); };
    ASSERT_TRUE(hal.sync_scene(convert, camera, int32_t(sizeof camera)));
    // The window's next frame: the render's frame takes the image's size.
    hal.begin_frame(depth_width, depth_height);
    // Several samples at every pixel, then a still image.
    ASSERT_TRUE(poll_until([&] { return hal.host().samples() >= 8u * depth_width * depth_height; }));
    hal.suspend();
    const ozmsdk_mat4_c mvp = view_projection(camera);
    std::memcpy(hal.line_transform, mvp.buf(), sizeof hal.line_transform);
    hal.line_color[0] = 1.0f;

    const ozmsdk_vec3_c eye = camera.O, forward = camera.Z, right = camera.X;
    const ozmsdk_vec3_c floor_point = eye + forward * (1.5f * metre / -forward.z);
    const struct {
        const char* what;
        ozmsdk_vec3_c centre;
        float half_length;  // along the right axis, world units
        bool depth_state;   // without the test: drawn over everything
        bool applied;       // that state applied before, none pending at the draw
        bool shown;
    } cases[] = {
        {"in front of the floor", eye + forward * (0.5f * metre), 0.1f * metre, false, false, true},
        {"lying on the floor", floor_point, 0.6f * metre, false, false, true},
        {"under the floor", eye + forward * (10.0f * metre), 2.0f * metre, false, false, false},
        {"under the floor, no depth test", eye + forward * (10.0f * metre), 2.0f * metre, true, false, true},
        {"under the floor, no depth test applied", eye + forward * (10.0f * metre), 2.0f * metre, true, true, true},
        // The reset that starts each case leaves neither state behind.
        {"under the floor after those", eye + forward * (10.0f * metre), 2.0f * metre, false, false, false},
    };
    for (const auto& c : cases) {
        const ozmsdk_vec3_c a = c.centre - right * c.half_length, b = c.centre + right * c.half_length;
        const float vertices[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
        hal.reset(HAL_RESET_ALL);
        if (c.depth_state) hal.pending_depth_state = hal.defaults.dep_no_test;
        if (c.applied) {
            hal.apply();
            hal.pending_depth_state = -2;
        }
        view.clear();
        hal.draw_from_memory(OZMSDK_PRIM_LINE_LIST, vertices, 2, 12);
        ASSERT_EQ(view.overlay_count, 1) << c.what;
        view.present();
        // The line's length in pixels, across the image's middle.
        const float pixels = std::fabs(view.overlay[0].line[2] - view.overlay[0].line[0]) * float(depth_width);
        ASSERT_GT(pixels, 10.0f) << c.what;
        if (c.shown) {
            EXPECT_GE(float(red_pixels(*view.image)), 0.9f * pixels) << c.what;
        } else {
            EXPECT_EQ(red_pixels(*view.image), 0) << c.what;
        }
    }
    hal.shutdown();
}

// The room's floor and box, in metres, as build_room_scene makes them.
constexpr double room_lo[3] = {-2, -2.5, 0}, room_hi[3] = {2, 2.5, 2.7};
constexpr double box_lo[3] = {0, 0.3, 0}, box_hi[3] = {1, 1.3, 1};

// Where a camera ray first meets the room, worked out here in closed form.
enum class first_hit_t { box, floor, other };

first_hit_t first_hit(const double eye[3], const double d[3]) {
    // The box by its slabs.
    double near = 0, far = 1e30;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12) {
            if (eye[i] < box_lo[i] || eye[i] > box_hi[i]) far = -1;
            continue;
        }
        double a = (box_lo[i] - eye[i]) / d[i], b = (box_hi[i] - eye[i]) / d[i];
        if (a > b) std::swap(a, b);
        near = std::max(near, a);
        far = std::min(far, b);
    }
    const double box = near <= far ? near : 1e30;
    // The floor, clear of the walls by 5 cm.
    double floor = 1e30;
    if (d[2] < 0) {
        const double t = -eye[2] / d[2];
        const double x = eye[0] + t * d[0], y = eye[1] + t * d[1];
        if (x > room_lo[0] + 0.05 && x < room_hi[0] - 0.05 && y > room_lo[1] + 0.05 && y < room_hi[1] - 0.05)
            floor = t;
    }
    if (box < floor) return first_hit_t::box;
    return floor < 1e30 ? first_hit_t::floor : first_hit_t::other;
}

// What every ray a pixel's samples may take first meets (the tent filter
// spreads them a pixel either way of its centre): the box, the floor, or
// other when they differ. The rays of the engine's view from the eye:
// square pixels, t the tangent of half its horizontal field.
first_hit_t pixel_sees(const ozm_camera_c& camera, int32_t w, int32_t h, int32_t x, int32_t y) {
    const double t = std::tan(double(camera.hfov) * 0.5 * 3.14159265358979 / 180.0);
    const double eye[3] = {camera.O.x / metre, camera.O.y / metre, camera.O.z / metre};
    std::optional<first_hit_t> seen;
    for (int32_t j = -4; j <= 4; ++j) {
        for (int32_t i = -4; i <= 4; ++i) {
            const double fx = x + 0.5 + 0.25 * i, fy = y + 0.5 + 0.25 * j;
            const double a = (2 * fx / w - 1) * t, b = (1 - 2 * fy / h) * t * h / w;
            double d[3];
            for (int k = 0; k < 3; ++k) d[k] = camera.Z[k] + a * camera.X[k] + b * camera.Y[k];
            const first_hit_t hit = first_hit(eye, d);
            if (seen && hit != *seen) return first_hit_t::other;
            seen = hit;
        }
    }
    return *seen;
}

// A grid of lines on the floor (every 20 cm, across the room) over a view
// of the box away from the image's centre: lines behind the box are hidden
// up to its silhouette, on every side, the image's edges included, and the
// lines on the floor show up to it. The engine's field of view differs from
// the lens of the scene's camera: the render follows the engine's. Pixels
// are told apart by rays cast here; those the filter's reach puts on both
// sides of a silhouette are not judged.
TEST(HalRtrtDepth, LinesHideBehindASurfaceUpToItsSilhouetteAcrossTheImage) {
    constexpr int32_t w = 96, h = 64;
    const struct {
        const char* what;
        ozmsdk_vec3_c target;  // metres
    } views[] = {
        {"box right of and below the centre", {0.0f, 2.0f, 1.0f}},
        {"box cut by the bottom and right edges", {-1.3f, 0.3f, 1.6f}},
    };
    hal_rtrt_frame_c view;
    hal_rtrt_c hal(&view);
    hal.begin_frame(w, h);
    hal.create_default_states();
    hal.line_color[0] = 1.0f;
    // The toon kernel: the surfaces' depth is the same, the light quicker.
    const auto convert = [](lvx_scene_c& scene, trace_c*) {
        build_room_scene(scene);
        scene.render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_TOON);
    };
    std::vector<float> grid;
    const auto add_line = [&](double x0, double y0, double x1, double y1) {
        for (const double v : {x0, y0, 0.0, x1, y1, 0.0}) grid.push_back(float(v) * metre);
    };
    for (int32_t k = -12; k <= 12; ++k) add_line(-1.95, 0.2 * k, 1.95, 0.2 * k);
    for (int32_t k = -9; k <= 9; ++k) add_line(0.2 * k, -2.45, 0.2 * k, 2.45);

    for (const auto& v : views) {
        ozm_camera_c camera;
        camera.hfov = 80;
        const ozmsdk_vec3_c eye(-1.5f, -2.2f, 1.5f);
        const ozmsdk_vec3_c forward = (v.target - eye).unit();
        camera.set_O(eye * metre);
        camera.set_from_dir(forward, ozmsdk_vec3_c(forward.y, -forward.x, 0.0f).unit());
        hal.sync_scene(convert, camera, int32_t(sizeof camera));
        // The window's next frame: the render's frame takes the image's size.
        hal.begin_frame(w, h);
        hal.resume();  // restarts the image
        ASSERT_TRUE(poll_until([&] { return hal.host().samples() >= 16u * w * h; })) << v.what;
        hal.suspend();
        const ozmsdk_mat4_c mvp = view_projection(camera, w, h);
        std::memcpy(hal.line_transform, mvp.buf(), sizeof hal.line_transform);

        // Pixels of the grid drawn with the depth test, and without: those
        // it changed from the render alone (lines far off fade in part).
        view.clear();
        view.present();
        const std::vector<uint8_t> alone(view.image->buf(), view.image->buf() + size_t(w) * h * 3);
        std::vector<bool> shown[2];
        for (int32_t untested = 0; untested < 2; ++untested) {
            hal.reset(HAL_RESET_ALL);
            if (untested) hal.pending_depth_state = hal.defaults.dep_no_test;
            view.clear();
            hal.draw_from_memory(OZMSDK_PRIM_LINE_LIST, grid.data(), int32_t(grid.size() / 3), 12);
            view.present();
            for (size_t i = 0; i < size_t(w) * h; ++i)
                shown[untested].push_back(std::memcmp(view.image->buf() + 3 * i, &alone[3 * i], 3) != 0);
        }
        int32_t behind_box = 0, on_floor = 0;
        std::string seen_through, hidden_on_floor;
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const size_t i = size_t(y) * w + size_t(x);
                if (!shown[1][i]) continue;
                const std::string at = " (" + std::to_string(x) + "," + std::to_string(y) + ")";
                switch (pixel_sees(camera, w, h, x, y)) {
                case first_hit_t::box:
                    ++behind_box;
                    if (shown[0][i]) seen_through += at;
                    break;
                case first_hit_t::floor:
                    ++on_floor;
                    if (!shown[0][i]) hidden_on_floor += at;
                    break;
                case first_hit_t::other: break;
                }
            }
        }
        EXPECT_GE(behind_box, 20) << v.what << ": the grid passes behind the box";
        EXPECT_GE(on_floor, 100) << v.what;
        EXPECT_EQ(seen_through, "") << v.what << ": lines seen through the box";
        EXPECT_EQ(hidden_on_floor, "") << v.what << ": lines on the floor hidden";
    }
    hal.shutdown();
}

}  // namespace

namespace {

// The engine's grid seen low over the room's floor towards its far wall:
// lines across the view, a few near the camera, then every 5 cm, which
// close up to a twentieth of a pixel apart far off. Where they lie
// closer than a third of a pixel (their rows worked out here from the
// camera), no pixel is darker than halfway from the floor's own shade (the
// render without lines) to the grid's colour: they fade rather than fill
// the floor with their colour. Where they lie 8 pixels apart and more,
// they show in their full colour.
TEST(HalRtrtDepth, AFarGridFadesInsteadOfFillingTheFloorWithItsColour) {
    constexpr int32_t w = 128, h = 64;
    hal_rtrt_frame_c view;
    hal_rtrt_c hal(&view);
    hal.begin_frame(w, h);
    hal.create_default_states();
    const float grey = 0.1f;  // the engine grid's colour
    for (int i = 0; i < 3; ++i) hal.line_color[i] = grey;
    const auto convert = [](lvx_scene_c& scene, trace_c*) {
        build_room_scene(scene);
        scene.render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_TOON);
    };
    ozm_camera_c camera;
    camera.hfov = 80;
    const float tilt = 5.0f * 3.14159265f / 180.0f;
    const ozmsdk_vec3_c forward(0.0f, std::cos(tilt), -std::sin(tilt));
    camera.set_O(ozmsdk_vec3_c(0.0f, -2.3f, 0.3f) * metre);
    camera.set_from_dir(forward, ozmsdk_vec3_c(1.0f, 0.0f, 0.0f));
    hal.sync_scene(convert, camera, int32_t(sizeof camera));
    hal.begin_frame(w, h);
    hal.resume();
    ASSERT_TRUE(poll_until([&] { return hal.host().samples() >= 16u * w * h; }));
    hal.suspend();
    const ozmsdk_mat4_c mvp = view_projection(camera, w, h);
    std::memcpy(hal.line_transform, mvp.buf(), sizeof hal.line_transform);

    // The floor's own shade, then the grid over it.
    view.clear();
    view.present();
    std::vector<uint8_t> floor(view.image->buf(), view.image->buf() + size_t(w) * h * 3);
    std::vector<float> grid;
    std::vector<int32_t> lines_in_row(h, 0);
    const float near_lines[] = {-2.2f, -2.0f, -1.6f};
    for (int32_t k = 0; k < 3 + 77; ++k) {
        const float y = k < 3 ? near_lines[k] : -1.35f + 0.05f * float(k - 3);
        for (const float v : {-1.9f, y, 0.0f, 1.9f, y, 0.0f}) grid.push_back(v * metre);
        // The row of the line's middle.
        const ozmsdk_vec3_c p(0.0f, y * metre, 0.0f);
        const float* m = mvp.buf();
        const float cy = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
        const float cw = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
        const float row = (1.0f - cy / cw) * 0.5f * float(h);
        if (row >= 0 && row < float(h)) ++lines_in_row[size_t(row)];
    }
    hal.reset(HAL_RESET_ALL);
    view.clear();
    hal.draw_from_memory(OZMSDK_PRIM_LINE_LIST, grid.data(), int32_t(grid.size() / 3), 12);
    view.present();

    const auto lines_about = [&](int32_t row, int32_t reach, bool most) {
        int32_t n = most ? 0 : 1 << 30;
        for (int32_t r = std::max(0, row - reach); r <= std::min(h - 1, row + reach); ++r)
            n = most ? std::max(n, lines_in_row[size_t(r)]) : std::min(n, lines_in_row[size_t(r)]);
        return n;
    };
    const uint8_t grid_byte = uint8_t(grey * 255.0f);
    int32_t far_rows = 0, near_rows = 0, full_colour = 0;
    std::string too_dark;
    for (int32_t y = 0; y < h; ++y) {
        const bool far = lines_about(y, 2, false) >= 3;
        int32_t within_7 = 0;
        for (int32_t r = std::max(0, y - 7); r <= std::min(h - 1, y + 7); ++r) within_7 += lines_in_row[size_t(r)];
        const bool near = within_7 == 1 && lines_in_row[size_t(y)] == 1;
        far_rows += far;
        near_rows += near;
        for (int32_t x = 2; x < w - 2; ++x) {
            const uint8_t* p = view.image->pixel_at(x, y);
            const uint8_t* under = &floor[(size_t(y) * w + size_t(x)) * 3];
            if (near) full_colour += p[0] == grid_byte && p[1] == grid_byte && p[2] == grid_byte;
            if (!far) continue;
            for (int c = 0; c < 3; ++c) {
                const float least = std::min(float(under[c]), (float(under[c]) + float(grid_byte)) * 0.5f);
                if (float(p[c]) + 1.0f < least) {
                    if (too_dark.size() < 400)
                        too_dark += " (" + std::to_string(x) + "," + std::to_string(y) + ") " +
                                    std::to_string(p[c]) + " under " + std::to_string(under[c]);
                    break;
                }
            }
        }
    }
    EXPECT_GE(far_rows, 3) << "the view reaches the far grid";
    EXPECT_GE(near_rows, 1) << "the view holds the near grid";
    EXPECT_EQ(too_dark, "") << "the far grid darker than its cover allows";
    EXPECT_GE(full_colour, 100) << "the near lines in the grid's colour";
    hal.shutdown();
}

}  // namespace
