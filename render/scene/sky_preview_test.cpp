/*
 * Checks the sky's built-in pictures and the preview renderer against values rebuilt from the same
 * formulas. The pictures must decode to the expected sizes and formats, with a panorama that mixes
 * clear, opaque and partly clear texels. The centre pixel must equal the dome's radiance, panorama
 * texels must blend picture and dome by their alpha, and the floor must go dark when the sun is
 * down. One test also draws the default view to a PNG beside the build, and another checks the
 * caption's text. camera_looking and spectrum_total are shared by the tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "foundation/image/img_format.h"
#include "foundation/str.h"
#include "render/material/rgb_spectrum.h"
#include "render/scene/sky.h"
#include "rt/scene/camera.h"

namespace {

using std::numbers::pi;

// The folder the tests started in (the build folder under CTest), taken
// before any test moves the working directory.
const std::filesystem::path start_folder = std::filesystem::current_path();

// A camera looking along f.
ozm_camera_c camera_looking(double fx, double fy, double fz) {
    // The direction is scaled to unit length before set_from_dir receives it.
    const double l = std::sqrt(fx * fx + fy * fy + fz * fz);
    ozm_camera_c camera;
    camera.set_from_dir({float(fx / l), float(fy / l), float(fz / l)});
    return camera;
}

double spectrum_total(const spectrum_t& s) {
    double sum = 0;
    for (int k = 0; k < spectrum_bands; ++k) sum += s[k];
    return sum;
}

TEST(SkyPictures, BuiltInPicturesDecode) {
    struct expected_t {
        int32_t index, width, height, format;
    };
    const expected_t pictures[] = {
        {SKY_PICTURE_DAY, 260, 132, OZMSDK_IMG_FORMAT_RGB8},
        {SKY_PICTURE_NIGHT, 260, 132, OZMSDK_IMG_FORMAT_RGB8},
        {SKY_PICTURE_PANORAMA, 1024, 128, OZMSDK_IMG_FORMAT_RGBA8},
        {SKY_PICTURE_FLOOR, 256, 256, OZMSDK_IMG_FORMAT_RGB8},
    };
    const img_c* shared[] = {&lvx_sky_c::day_map(), &lvx_sky_c::night_map(), &lvx_sky_c::panorama(),
                             &lvx_sky_c::floor_map()};
    for (const expected_t& e : pictures) {
        // Indexing shared by e.index takes the four picture constants to be 0 to 3 in the order
        // listed.
        const img_c& p = *shared[e.index];
        EXPECT_EQ(p.w(), e.width) << e.index;
        EXPECT_EQ(p.h(), e.height) << e.index;
        EXPECT_EQ(p.format, e.format) << e.index;
    }
    img_c unshrunk;
    // Decoded without shrinking, the day map keeps its own 256 × 154. The shared copy was resized
    // to 260 × 132.
    ASSERT_TRUE(lvx_sky_c::load_picture(unshrunk, SKY_PICTURE_DAY, false));
    EXPECT_EQ(unshrunk.w(), 256);
    EXPECT_EQ(unshrunk.h(), 154);
    // Index 4 is one past the last of the four pictures.
    EXPECT_FALSE(lvx_sky_c::load_picture(unshrunk, 4, false));

    // The panorama is clear above the land, opaque below it, soft between.
    const img_c& land = lvx_sky_c::panorama();
    int clear = 0, opaque = 0, soft = 0;
    // Stepping four bytes per pixel relies on the RGBA8 format checked above.
    for (int64_t i = 0; i < int64_t(land.w()) * land.h(); ++i) {
        const uint8_t a = land.buf()[i * 4 + 3];
        clear += a == 0;
        opaque += a == 255;
        soft += a > 0 && a < 255;
    }
    EXPECT_GT(clear, 0);
    EXPECT_GT(opaque, 0);
    EXPECT_GT(soft, 0);
    EXPECT_EQ(land.buf()[3], 0);                            // top row: sky
    EXPECT_EQ(land.buf()[(int64_t(land.h()) * land.w() - 1) * 4 + 3], 255);  // bottom row: ground
}

TEST(SkyPreview, CentrePixelLooksAlongTheCameraIntoTheSky) {
    lvx_sky_c sky;
    // The axis lies about 32.7° from the zenith, far above the panorama's rows. The clamped row is
    // the clear top row, so the expectation is the dome alone, exactly.
    const ozm_camera_c camera = camera_looking(0.2, 0.5, 0.84);
    spectrum_t centre, expected;
    // The centre of a 204 × 204 view has a = b = 0, so the ray is the camera axis itself.
    sky.render_preview(centre, camera, 102, 102, 204, 204);
    const double f[3] = {camera.Z.x, camera.Z.y, camera.Z.z};
    double theta = 0, phi = 0;
    direction_to_angles(f, theta, phi, true);
    sky.sky_radiance(expected, theta, phi);
    for (int k = 0; k < spectrum_bands; ++k) EXPECT_DOUBLE_EQ(centre[k], expected[k]);

    spectrum_t off;
    // At the default zoom, 48 pixels to the right turn the ray by about 0.32 rad, which changes
    // the radiance.
    sky.render_preview(off, camera, 150, 102, 204, 204);
    EXPECT_NE(off[5], centre[5]);
}

// The landscape's texels, reached by looking straight at them: opacity 0
// shows the dome, 255 the sunlit picture, anything between a blend.
TEST(SkyPreview, PanoramaTexelsBlendLandscapeAndDome) {
    lvx_sky_c sky;
    const img_c& land = lvx_sky_c::panorama();
    const uint8_t wanted[] = {0, 255, 1};  // 1: any partly clear texel
    for (uint8_t opacity : wanted) {
        int px = -1, py = -1;
        // The px < 0 test ends the row loop after the first match; break only leaves the column
        // loop.
        for (int y = 0; y < land.h() && px < 0; ++y) {
            for (int x = 0; x < land.w(); ++x) {
                const uint8_t a = land.buf()[(int64_t(y) * land.w() + x) * 4 + 3];
                if (opacity == 1 ? a > 0 && a < 255 : a == opacity) {
                    px = x;
                    py = y;
                    break;
                }
            }
        }
        ASSERT_GE(px, 0) << int(opacity);
        // Inverts the renderer's row formula at the texel's centre. For py = 0, (0.5 − 63)/4 + 63
        // = 47.375, giving θ = 47.375π/128 ≈ 66.6°.
        const double theta = ((py + 0.5 - 63) / 4 + 63) * pi / land.h();
        // Inverts the column formula. The 2π left over is absorbed by the renderer's modulo.
        const double phi = 3.75 * pi - (px + 0.5) * 2 * pi / land.w();
        const ozm_camera_c camera =
            camera_looking(std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta));
        spectrum_t out;
        // (10, 20) is the centre of a 20 × 40 view, so the ray is the camera axis.
        sky.render_preview(out, camera, 10, 20, 20, 40);

        const uint8_t* texel = land.buf() + (int64_t(py) * land.w() + px) * 4;
        const double q = (255 - texel[3]) / 255.0;
        color3_t rgb = {{texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f}};
        spectrum_t picture, dome;
        rgb_to_spectrum(picture, rgb, false);
        const double f[3] = {camera.Z.x, camera.Z.y, camera.Z.z};
        double t = 0, p = 0;
        direction_to_angles(f, t, p, true);
        sky.sky_radiance(dome, t, p);
        for (int k = 0; k < spectrum_bands; ++k) {
            // 2.5e-5 repeats landscape_light, which lives in the preview file's unnamed namespace.
            const double expected = (1 - q) * picture[k] * sky.sun_spectrum[k] * 2.5e-5 + q * dome[k];
            // The tolerance is relative, so the bright bands get room in proportion to their size.
            EXPECT_NEAR(out[k], expected, 1e-9 * (1 + std::fabs(expected))) << int(texel[3]) << " band " << k;
        }
    }
}

TEST(SkyPreview, FloorIsLitByTheSun) {
    lvx_sky_c sky;
    // The axis lies about 161.6° from the zenith, past the panorama's lower edge, so the ray meets
    // the opaque floor. No dome term enters the result.
    const ozm_camera_c down = camera_looking(0.3, 0.1, -0.95);
    spectrum_t day;
    sky.render_preview(day, down, 50, 50, 100, 100);
    EXPECT_GT(spectrum_total(day), 0);

    sky.blocks[SKY_BLOCK_SUN].set_int(SKY_HOUR, 2);
    // set_int alone does not recompute the sun. update must run before rendering, or the night
    // view would still be lit.
    sky.update();
    spectrum_t night;
    sky.render_preview(night, down, 50, 50, 100, 100);
    // With the floor opaque, a zero total can come only from sun_spectrum being zero at 2:00.
    EXPECT_EQ(spectrum_total(night), 0);
}

// Draws the editor's default view into the build folder for a look, and
// checks that the sky sits above the land.
TEST(SkyPreview, DefaultViewPicture) {
    constexpr double deg = pi / 180;
    lvx_sky_c sky;
    ozm_camera_c camera;
    camera.pan = float(100 * deg);
    camera.tilt = float(15 * deg);
    camera.update();
    const int size = 204;
    std::vector<color3_t> rgb(size_t(size) * size);
    std::vector<float> greens;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            spectrum_t s;
            sky.render_preview(s, camera, x, y, size, size);
            spectrum_to_rgb(s, rgb[size_t(y) * size + x]);
            greens.push_back(rgb[size_t(y) * size + x][1]);
        }
    }
    // The 97th percentile of green serves as white, so a few very bright pixels such as the sun do
    // not darken the picture. For 41616 pixels that is element 40367.
    std::nth_element(greens.begin(), greens.begin() + greens.size() * 97 / 100, greens.end());
    const float white = greens[greens.size() * 97 / 100];
    // Dividing by a zero white would turn every channel into NaN or infinity.
    ASSERT_GT(white, 0);
    img_c picture(size, size, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint8_t* p = picture.pixel_at(x, y);
            for (int c = 0; c < 3; ++c) {
                const float v = std::clamp(rgb[size_t(y) * size + x][c] / white, 0.0f, 1.0f);
                // Encodes linear values with a 2.2 gamma before rounding to bytes.
                p[c] = uint8_t(std::lround(255 * std::pow(v, 1 / 2.2f)));
            }
        }
    }
    EXPECT_TRUE(picture.save((start_folder / "sky_preview.png").string().c_str(), 0));

    // Rows grow toward u, which points down the view.
    const color3_t& high = rgb[size_t(5) * size + size / 2];
    // Reads five rows from the bottom, which is the ground below the horizon.
    const color3_t& low = rgb[size_t(size - 5) * size + size / 2];
    EXPECT_GT(high[2], high[0]);  // blue sky
    EXPECT_LT(low[2], low[1]);    // green land
}

TEST(SkyCaption, PlaceAndTimeWithDegreeMarks) {
    lvx_sky_c sky;
    str_c caption;
    sky.location_caption(caption);
    // The literal is split after each \x1f so that the digits following it are not read into the
    // hex escape.
    EXPECT_STREQ(caption.c_str(), "[0\x1f] 40\x1f" "26'N 03\x1f" "42'W 2008-08-21 [+1] 14:30");

    pblock_c& earth = sky.blocks[SKY_BLOCK_EARTH];
    earth.set_int(SKY_LATDEG, 0);
    earth.set_int(SKY_LATMIN, 30);
    earth.set_int(SKY_LNGDEG, 120);
    earth.set_int(SKY_LNGMIN, 5);
    earth.set_int(SKY_HEADING, -45);
    sky.blocks[SKY_BLOCK_SUN].set_int(SKY_GMT, -5);
    sky.blocks[SKY_BLOCK_SUN].set_int(SKY_HOUR, 7);
    sky.location_caption(caption);
    // Zero degrees counts as south, the negative heading keeps its sign, and GMT −5 prints without
    // a '+'.
    EXPECT_STREQ(caption.c_str(), "[-45\x1f] 00\x1f" "30'S 120\x1f" "05'E 2008-08-21 [-5] 07:30");
}

}  // namespace
