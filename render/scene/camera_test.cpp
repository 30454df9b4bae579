/*
 * Tests the photographic camera through its three parameter blocks: how update derives optics,
 * exposure and basis from the rows, with fallbacks for empty or degenerate rows; that primary_ray
 * aims every lens point at the focus and that film shift moves the image by whole frames; that
 * project_point undoes primary_ray for the same worker sample and refuses points behind the lens
 * or off the frame; the label, the clamped exposure rows and the text form of the blocks; and
 * automatic focus against a stub ray query.
 */
#include "render/scene/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <string>

#include "foundation/str.h"
#include "render/engine/pixel_sample.h"
#include "render/engine/ray_hit.h"
#include "render/engine/thread.h"
#include "render/material/dirt_occlusion.h"
#include "render/material/scene_units.h"
#include "render/scene/diaphragm.h"
#include "render/scene/lens.h"
#include "testing/inic_text.h"
#include "testing/temp_folder.h"

namespace {


class camera_test : public ::testing::Test {
protected:
    // The lens and diaphragm live as custom data in the optics block; tests edit their own blocks
    // through these references.
    lvx_lens_c& lens() {
        return *static_cast<lvx_lens_c*>(camera.blocks[CAMERA_BLOCK_OPTICS].custom_data(CAMERA_LENS));
    }
    lvx_diaphragm_c& diaphragm() {
        return *static_cast<lvx_diaphragm_c*>(camera.blocks[CAMERA_BLOCK_OPTICS].custom_data(CAMERA_DIAPHRAGM));
    }
    pblock_c& pos() { return camera.blocks[CAMERA_BLOCK_POS]; }
    pblock_c& optics() { return camera.blocks[CAMERA_BLOCK_OPTICS]; }
    pblock_c& exposure() { return camera.blocks[CAMERA_BLOCK_EXPOSURE]; }

    // Position in metres, viewing direction and right arm, then update.
    void place(const double p[3], const double fwd[3], const double strf[3]) {
        for (int i = 0; i < 3; ++i) {
            pos().set_float(CAMERA_CAMX + i, float(p[i]));
            pos().set_float(CAMERA_WFWDX + i, float(fwd[i]));
            pos().set_float(CAMERA_STRFX + i, float(strf[i]));
        }
        camera.update();
    }

    // A sample at film position (x, y) of a width by height frame, with the pixel taken as its
    // floor.
    static pixel_sample_t at(double x, double y, int32_t width = 640, int32_t height = 480) {
        pixel_sample_t s;
        s.film_x = x;
        s.film_y = y;
        s.pixel_x = int32_t(std::floor(x));
        s.pixel_y = int32_t(std::floor(y));
        s.frame_width = width;
        s.frame_height = height;
        return s;
    }

    lvx_camera_photographic_c camera;
    sample_block_counter_c sample_blocks;
    // The camera belongs to no frame, so its scene stays null and update_motion finds no blur
    // target.
    lvx_thread_c worker{&sample_blocks, 3, nullptr};
};

void expect_vec(const double a[3], const double b[3], double tolerance, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << what << "[" << i << "]";
}

TEST_F(camera_test, optics_derive_from_the_rows) {
    // 35 mm on 36 mm film: half width 1 at 35 / 18, a 54.4 degree view.
    EXPECT_NEAR(camera.film_distance, 35.0 / 18.0, 1e-6);
    EXPECT_NEAR(camera.film_distance, 1.9444, 1e-4);
    EXPECT_NEAR(2.0 * std::atan(1.0 / camera.film_distance) * 180.0 / std::numbers::pi, 54.4, 0.05);
    // 40.96 units per metre: 250 cm below gives 102.4, and a 12.5 mm radius gives 0.512.
    EXPECT_NEAR(camera.focus_distance, 40.96, 1e-9);  // 100 cm
    EXPECT_TRUE(camera.focus_known);
    // Exposure is shutter time over the f-number squared: 1/125 s at f/8 is divided by 64.
    const double exposure_f8 = (1.0 / 125.0) / 64.0;
    EXPECT_NEAR(camera.exposure, exposure_f8, 1e-12);
    // Every band of the weight equals the exposure.
    for (double band : camera.weight.v) EXPECT_EQ(band, camera.exposure);

    lens().block.set_float(LENS_DIAMETER, 50.0f);
    diaphragm().fnumber_block.set_float(DIAPHRAGM_FNUMBER, 2.0f);
    optics().set_float(CAMERA_TARGET_DIST, 250.0f);
    optics().set_int(CAMERA_SHIFT_FILM_X, 50);
    optics().set_int(CAMERA_SHIFT_FILM_Y, -100);
    exposure().set_float(CAMERA_SHUTTER_SPEED, 10.0f);
    camera.update();
    // Film distance is the focal length over the 18 mm film half width.
    EXPECT_NEAR(camera.film_distance, 50.0 / 18.0, 1e-6);
    // 50 mm at f/2 is a 25 mm opening.
    EXPECT_NEAR(camera.aperture_radius, 0.512, 1e-9);  // 12.5 mm
    EXPECT_NEAR(camera.focus_distance, 102.4, 1e-9);
    // Half the image width is one film half width, and minus the whole height is minus two half
    // heights.
    EXPECT_EQ(camera.shift_x, 1.0);
    EXPECT_EQ(camera.shift_y, -2.0);
    // Shutter 10 is 1/10 s; f/2 squared is 4.
    EXPECT_NEAR(camera.exposure, 0.1 / 4.0, 1e-12);
}

TEST_F(camera_test, numbers_a_file_may_hold_never_divide_by_zero) {
    lens().block.set_float(LENS_DIAMETER, 0.0f);
    diaphragm().fnumber_block.set_float(DIAPHRAGM_FNUMBER, -2.0f);
    exposure().set_float(CAMERA_SHUTTER_SPEED, 0.0f);
    optics().set_float(CAMERA_TARGET_DIST, -5.0f);
    camera.update();
    // A zero lens, a negative f-number, a zero shutter and a negative target must still give
    // finite positive values, so a loaded file cannot make update divide by zero.
    for (double v : {camera.film_distance, camera.aperture_radius, camera.exposure, camera.focus_distance}) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_GT(v, 0.0);
    }
    double origin[3], direction[3];
    camera.primary_ray(worker, origin, direction, at(10, 20));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(direction[i]));
}

TEST_F(camera_test, basis_and_its_fallbacks) {
    struct case_t {
        double fwd[3], strf[3];
        double forward[3], right[3], up[3];
    };
    const double s = std::sqrt(0.5);
    // An empty view falls back to +y; given rows are normalised; a missing arm, or one along the
    // view, gives right = forward x (0, 0, 1), here (s, -s, 0); a view tilted down gives up =
    // right x forward = (0, s, s).
    const case_t cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},       // nothing set: looking along +y
        {{0, 2, 0}, {3, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},       // given, normalised
        {{1, 1, 0}, {0, 0, 0}, {s, s, 0}, {s, -s, 0}, {0, 0, 1}},      // right arm from the view
        {{0, 1, 0}, {0, 5, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},       // arm along the view
        {{0, 1, -1}, {1, 0, 0}, {0, s, -s}, {1, 0, 0}, {0, s, s}},     // tilted down
    };
    for (const case_t& c : cases) {
        const double origin[3] = {1, -2, 0.5};
        place(origin, c.fwd, c.strf);
        expect_vec(camera.forward, c.forward, 1e-12, "forward");
        expect_vec(camera.right, c.right, 1e-12, "right");
        expect_vec(camera.up, c.up, 1e-12, "up");
        const double units[3] = {units_per_metre, -2 * units_per_metre, 0.5 * units_per_metre};
        // Checked loosely because the block keeps metres as floats.
        expect_vec(camera.position, units, 1e-5, "position");
    }
    // Straight down without an arm: any orthonormal basis with that view.
    const double origin[3] = {0, 0, 0}, down[3] = {0, 0, -3}, none[3] = {0, 0, 0};
    place(origin, down, none);
    const double forward[3] = {0, 0, -1};
    expect_vec(camera.forward, forward, 1e-12, "forward");
    // Straight down, forward x (0, 0, 1) is zero, so the test checks only that up = right x
    // forward and that right has unit length.
    double r_x_f[3] = {camera.right[1] * camera.forward[2] - camera.right[2] * camera.forward[1],
                       camera.right[2] * camera.forward[0] - camera.right[0] * camera.forward[2],
                       camera.right[0] * camera.forward[1] - camera.right[1] * camera.forward[0]};
    expect_vec(camera.up, r_x_f, 1e-12, "up");
    EXPECT_NEAR(std::hypot(camera.right[0], camera.right[1], camera.right[2]), 1.0, 1e-12);
}

TEST_F(camera_test, centre_ray_runs_along_the_axis_to_the_focus) {
    const double p[3] = {1, 2, 1.5}, fwd[3] = {1, 1, 0}, none[3] = {0, 0, 0};
    diaphragm().fnumber_block.set_float(DIAPHRAGM_FNUMBER, 1.4f);  // a wide lens point spread
    place(p, fwd, none);
    double focus[3];
    // The point on the axis at the focus distance; every lens point's centre ray must pass through
    // it.
    for (int i = 0; i < 3; ++i) focus[i] = camera.position[i] + camera.focus_distance * camera.forward[i];
    for (int n = 0; n < 20; ++n) {
        // A new lens point each time, so the check covers the spread of the aperture.
        worker.sampler.next_sample();
        double origin[3], direction[3];
        camera.primary_ray(worker, origin, direction, at(320, 240));
        double to_focus[3];
        for (int i = 0; i < 3; ++i) to_focus[i] = focus[i] - origin[i];
        const double length = std::hypot(to_focus[0], to_focus[1], to_focus[2]);
        for (int i = 0; i < 3; ++i) to_focus[i] /= length;
        expect_vec(direction, to_focus, 1e-12, "direction");
        // The lens point lies in the lens plane, within the aperture.
        double offset[3];
        for (int i = 0; i < 3; ++i) offset[i] = origin[i] - camera.position[i];
        EXPECT_NEAR(offset[0] * camera.forward[0] + offset[1] * camera.forward[1] + offset[2] * camera.forward[2],
                    0.0, 1e-12);
        EXPECT_LE(std::hypot(offset[0], offset[1], offset[2]), camera.aperture_radius + 1e-12);
    }
}

TEST_F(camera_test, film_shift_moves_the_image_by_whole_frames) {
    struct case_t {
        int32_t shift_x, shift_y;
        double dx, dy;  // where the unshifted view of a film position moves to
    };
    // A shift of 50% of the width moves the image by 320 of 640 pixels, so the view that x = 400.5
    // had is found at 80.5; minus 100% of the height moves it down 480; -25 and 25 give +160 and
    // -120.
    const case_t cases[] = {{50, 0, -320, 0}, {0, -100, 0, 480}, {-25, 25, 160, -120}};
    const double p[3] = {0, 0, 1}, fwd[3] = {0.3, 1, -0.1}, strf[3] = {1, -0.3, 0};
    for (const case_t& c : cases) {
        place(p, fwd, strf);
        double origin[3], plain[3], shifted[3];
        worker.sampler.next_sample();  // both rays below use this one lens point
        camera.primary_ray(worker, origin, plain, at(400.5, 100.25));
        optics().set_int(CAMERA_SHIFT_FILM_X, c.shift_x);
        optics().set_int(CAMERA_SHIFT_FILM_Y, c.shift_y);
        // The shift takes effect at update, and the sample still holds the same lens point, so
        // only the film position differs between the two rays.
        camera.update();
        camera.primary_ray(worker, origin, shifted, at(400.5 + c.dx, 100.25 + c.dy));
        expect_vec(shifted, plain, 1e-12, "direction");
        // Reset here; place updates the camera at the start of the next case.
        optics().set_int(CAMERA_SHIFT_FILM_X, 0);
        optics().set_int(CAMERA_SHIFT_FILM_Y, 0);
    }
}

TEST_F(camera_test, project_point_inverts_primary_ray) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const double p[3] = {-2, 3, 1.2}, fwd[3] = {0.4, -1, -0.2}, strf[3] = {1, 0.4, 0};
    // Each iris shape gets its own film shift, and f/1 spreads the lens points widest.
    for (const int32_t iris : {IRIS_CIRCULAR, IRIS_PENTAGONAL, IRIS_ENNEAGONAL}) {
        diaphragm().iris_block.set_int(DIAPHRAGM_IRIS, iris);
        diaphragm().fnumber_block.set_float(DIAPHRAGM_FNUMBER, 1.0f);
        optics().set_int(CAMERA_SHIFT_FILM_X, iris * 7 - 20);
        optics().set_int(CAMERA_SHIFT_FILM_Y, 33 - iris * 9);
        place(p, fwd, strf);
        for (int n = 0; n < 500; ++n) {
            worker.sampler.next_sample();
            // Random frame sizes in steps of 4 from 64, with a random film position inside them.
            const int32_t width = 64 + 4 * int32_t(uniform(rng) * 300), height = 64 + 4 * int32_t(uniform(rng) * 200);
            const pixel_sample_t sample = at(uniform(rng) * width, uniform(rng) * height, width, height);
            double origin[3], direction[3];
            camera.primary_ray(worker, origin, direction, sample);
            // Any point along the ray, before or past the focal plane.
            const double along = 0.5 + uniform(rng) * 300;
            double point[3];
            for (int i = 0; i < 3; ++i) point[i] = origin[i] + along * direction[i];

            camera_projection_t out;
            // No new sample is drawn, so project_point uses the lens point that primary_ray used
            // and must land on the sample's film position.
            ASSERT_TRUE(camera.project_point(worker, point, sample, out)) << n;
            EXPECT_NEAR(out.film_x, sample.film_x, 1e-6);
            EXPECT_NEAR(out.film_y, sample.film_y, 1e-6);
            EXPECT_EQ(out.pixel_x, int32_t(std::floor(out.film_x)));
            EXPECT_EQ(out.pixel_y, int32_t(std::floor(out.film_y)));
            EXPECT_EQ(out.film_distance, camera.film_distance);
            expect_vec(out.lens_point, origin, 1e-12, "lens point");
            // Exact: with no blur target the projection reports the camera's own axis.
            expect_vec(out.forward, camera.forward, 0, "forward");
        }
    }
}

TEST_F(camera_test, project_point_refuses_points_behind_the_lens_and_off_the_frame) {
    const double p[3] = {0, 0, 0}, fwd[3] = {0, 1, 0}, strf[3] = {1, 0, 0};
    place(p, fwd, strf);
    camera_projection_t out;
    const pixel_sample_t frame = at(0, 0, 640, 480);
    struct case_t {
        double point[3];
        bool seen;
        int32_t pixel_x, pixel_y;
    };
    // The film half width is 1 at film_distance, so at the focus it spans focus over film
    // distance; at 320 pixels per half width, 0.999w lands at 639.7 and 1.001w at 640.3.
    const double w = camera.focus_distance / camera.film_distance;  // half width at the focus
    // 0.76w lies 243.2 pixels above the centre row 240, yet -1 is expected, as 640 is for the 1e30
    // point: off-frame pixels are expected one pixel outside the frame.
    const case_t cases[] = {
        {{0, 40.96, 0}, true, 320, 240},
        {{0.999 * w, 40.96, 0}, true, 639, 240},
        {{1.001 * w, 40.96, 0}, false, 640, 240},   // past the right edge
        {{0, 40.96, 0.76 * w}, false, 320, -1},     // above the top
        {{0, -1, 0}, false, 0, 0},                   // behind
        {{1e30, 40.96, 0}, false, 640, 240},         // far off, no overflow
    };
    for (const case_t& c : cases) {
        worker.sampler.next_sample();
        camera_projection_t fresh;
        // A fresh output for each case, since a refused point may leave it partly written.
        out = fresh;
        diaphragm().fnumber_block.set_float(DIAPHRAGM_FNUMBER, 128.0f);  // a pinhole, for exact pixels
        camera.update();
        EXPECT_EQ(camera.project_point(worker, c.point, frame, out), c.seen) << c.point[0];
        // Points behind the lens have no film position to compare.
        if (c.point[1] > 0) {
            EXPECT_EQ(out.pixel_x, c.pixel_x) << c.point[0];
            EXPECT_EQ(out.pixel_y, c.pixel_y) << c.point[2];
        }
    }
}

TEST_F(camera_test, label_names_lens_stop_shutter_and_film) {
    struct case_t {
        float diameter, fnumber, shutter;
        int32_t iso;
        const char* text;
    };
    // A shutter above 1 prints as 1/N with N truncated (1000.5 gives 1/1000); 1 and below print as
    // 1/shutter seconds with one decimal (0.5 gives 2.0s); the focal length is truncated (50.7
    // gives 50mm), and an f-number drops a zero fraction.
    const case_t cases[] = {
        {35, 8, 125, 100, "35mm f/8 1/125s ISO 100"},
        {35, 8, 0.5f, 100, "35mm f/8 2.0s ISO 100"},
        {50.7f, 2.8f, 1, 400, "50mm f/2.8 1.0s ISO 400"},
        {24, 16, 1000.5f, 1600, "24mm f/16 1/1000s ISO 1600"},
    };
    for (const case_t& c : cases) {
        lens().block.set_float(LENS_DIAMETER, c.diameter);
        diaphragm().fnumber_block.set_float(DIAPHRAGM_FNUMBER, c.fnumber);
        exposure().set_float(CAMERA_SHUTTER_SPEED, c.shutter);
        exposure().set_int(CAMERA_ISO_FILM, c.iso);
        str_c text;
        // No update is run, yet the text follows each edit.
        camera.label(text);
        EXPECT_STREQ(text.c_str(), c.text);
    }
}

TEST_F(camera_test, exposure_rows_and_clipping) {
    // No update runs in this test; the accessors follow the rows as set, with defaults ISO 100,
    // shutter 125, motion blur on and no clipping.
    EXPECT_EQ(camera.iso(), 100);
    EXPECT_EQ(camera.shutter(), 125.0f);
    EXPECT_TRUE(camera.motion_blur());
    float distance = -1;
    EXPECT_FALSE(camera.z_clip(distance));

    optics().set_int(CAMERA_USE_Z_CLIP, 1);
    optics().set_float(CAMERA_Z_CLIP, 250.0f);
    exposure().set_int(CAMERA_ISO_FILM, 5000);  // beyond the row: kept inside it
    exposure().set_int(CAMERA_MOTION_BLUR, 0);
    EXPECT_TRUE(camera.z_clip(distance));
    EXPECT_EQ(distance, 250.0f);
    // 1600 is where the ISO row stops.
    EXPECT_EQ(camera.iso(), 1600);
    EXPECT_FALSE(camera.motion_blur());
    EXPECT_STREQ(camera.type_name(camera.type_id()), "photographic");
    EXPECT_STREQ(camera.type_name(1), "panoramic");
    EXPECT_STREQ(camera.type_name(2), "fisheye");
    EXPECT_EQ(camera.block_count(), 3);
}

TEST_F(camera_test, text_form_of_the_blocks) {
    const auto text = [&] {
        // Saves the camera under the group name cameraDef with a tab indent and captures the
        // written text.
        return captured_file_output([&](std::FILE* f) { camera.save_inic(f, "cameraDef", "\t", true); });
    };
    // At the defaults, only the optics block writes anything, holding its lens and diaphragm
    // groups; the pos and exposure rows at their defaults write nothing.
    const std::string defaults =
        "\tcameraDef\n"
        "\t{\n"
        "\t\ttype photographic\n"
        "\n"
        "\t\topticsDef\n"
        "\t\t{\n"
        "\t\t\tLens\n"
        "\t\t\t{\n"
        "\t\t\t\taperture 36.000000\n"
        "\t\t\t\tdiameter 35.000000\n"
        "\t\t\t}\n"
        "\n"
        "\t\t\tDiaphragm\n"
        "\t\t\t{\n"
        "\t\t\t\tfnumber 8.000000\n"
        "\t\t\t\tiris 2\n"
        "\t\t\t\tangle 0\n"
        "\t\t\t}\n"
        "\n"
        "\t\t}\n"
        "\n"  // after every block but the last, written or not
        "\t}\n"
        "\n";
    EXPECT_EQ(text(), defaults);

    pos().set_text(CAMERA_ALIAS, "Cam");
    pos().set_float(CAMERA_CAMY, -4.5f);
    pos().set_float(CAMERA_WFWDY, 1.0f);
    pos().set_float(CAMERA_STRFX, 1.0f);
    optics().set_int(CAMERA_AUTO_FOCUS, 1);
    optics().set_float(CAMERA_TARGET_DIST, 450.0f);
    optics().set_int(CAMERA_USE_Z_CLIP, 1);
    optics().set_float(CAMERA_Z_CLIP, 20.0f);
    optics().set_int(CAMERA_SHIFT_FILM_X, 10);
    optics().set_int(CAMERA_SHIFT_FILM_Y, -5);
    exposure().set_float(CAMERA_SHUTTER_SPEED, 60.0f);
    exposure().set_int(CAMERA_ISO_FILM, 400);
    exposure().set_int(CAMERA_MOTION_BLUR, 0);
    // Rows left at zero, such as camx, are absent, and these blocks print floats with five
    // decimals where the lens prints six.
    const std::string written = text();
    EXPECT_NE(written.find("\t\tposDef\n\t\t{\n"
                           "\t\t\talias \"Cam\"\n"
                           "\t\t\tcamy -4.50000\n"
                           "\t\t\twfwdy 1.00000\n"
                           "\t\t\tstrfx 1.00000\n"
                           "\t\t}\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("\t\t\tauto_focus 1\n"
                           "\t\t\ttarget_dist 450.00000\n"
                           "\t\t\tuse_z_clip 1\n"
                           "\t\t\tz_clip 20.00000\n"
                           "\t\t\tshift_film_x 10\n"
                           "\t\t\tshift_film_y -5\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("\t\texposureDef\n\t\t{\n"
                           "\t\t\tshutter_speed 60.00000\n"
                           "\t\t\tiso_film 400\n"
                           "\t\t\tmotion_blur 0\n"
                           "\t\t}\n"),
              std::string::npos)
        << written;

    // Read back into a fresh camera, the written text comes out again.
    parsed_text_c parsed(written);
    lvx_camera_photographic_c copy;
    // Loads the first cameraDef group at the root of the parsed text.
    ASSERT_TRUE(copy.load_inic(parsed.root.get_group("cameraDef", 0)));
    EXPECT_EQ(captured_file_output([&](std::FILE* f) { copy.save_inic(f, "cameraDef", "\t", true); }), written);
}

// A scene whose only surface lies at a fixed distance along every ray.
class wall_c : public ray_query_c {
public:
    // Records every argument of the last query and reports a hit at distance when it is positive;
    // the members are mutable because intersect is const.
    void intersect(ray_hit_t& hit, const double origin[3], const double direction[3], int32_t clip, double lower,
                   double upper, const lvx_object_c* skip) const override {
        ++calls;
        for (int i = 0; i < 3; ++i) {
            last_origin[i] = origin[i];
            last_direction[i] = direction[i];
        }
        last_clip = clip;
        last_lower = lower;
        last_upper = upper;
        last_skip = skip;
        hit = ray_hit_t{};
        hit.hit = distance > 0;
        hit.distance = distance;
    }
    double distance = 0;  // 0: nothing there
    mutable int calls = 0;
    mutable double last_origin[3] = {}, last_direction[3] = {};
    mutable int32_t last_clip = 0;
    mutable double last_lower = 0, last_upper = 0;
    mutable const lvx_object_c* last_skip = nullptr;
};

TEST_F(camera_test, automatic_focus_is_found_once_per_update) {
    const double p[3] = {1, 0, 2}, fwd[3] = {0, 1, -1}, none[3] = {0, 0, 0};
    optics().set_int(CAMERA_AUTO_FOCUS, 1);
    place(p, fwd, none);
    // With automatic focus on, update marks the distance unknown.
    EXPECT_FALSE(camera.focus_known);
    EXPECT_NEAR(camera.focus_distance, 40.96, 1e-9);  // "Target dist" until found

    wall_c wall;
    wall.distance = 12.5;
    camera.resolve_focus(wall);
    EXPECT_TRUE(camera.focus_known);
    EXPECT_EQ(camera.focus_distance, 12.5);
    // One ray from the position along the axis, any class of object, no limits.
    expect_vec(wall.last_origin, camera.position, 0, "origin");
    expect_vec(wall.last_direction, camera.forward, 0, "direction");
    EXPECT_EQ(wall.last_clip, -1);
    EXPECT_LT(wall.last_lower, 0);
    EXPECT_LT(wall.last_upper, 0);
    EXPECT_EQ(wall.last_skip, nullptr);

    wall.distance = 30;
    camera.resolve_focus(wall);
    // Once found, the distance is kept: the second call makes no query and ignores the moved wall.
    EXPECT_EQ(wall.calls, 1);
    EXPECT_EQ(camera.focus_distance, 12.5);

    camera.update();  // forgets it: found again, and a miss keeps the target
    wall.distance = 0;
    camera.resolve_focus(wall);
    EXPECT_EQ(wall.calls, 2);
    EXPECT_TRUE(camera.focus_known);
    // The miss leaves the target's 40.96 yet marks the focus known, so no further query runs until
    // the next update.
    EXPECT_NEAR(camera.focus_distance, 40.96, 1e-9);

    optics().set_int(CAMERA_AUTO_FOCUS, 0);
    camera.update();
    camera.resolve_focus(wall);
    EXPECT_EQ(wall.calls, 2);  // manual focus asks nothing
}

}  // namespace
