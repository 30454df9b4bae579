// The sky editor's pictures: the built-in earth maps and landscape, the
// stereographic preview of sky and landscape, and the place-and-time
// caption of the render stamp.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "foundation/image/img_format.h"
#include "foundation/str.h"
#include "foundation/vfile.h"
#include "render/material/rgb_spectrum.h"
#include "render/scene/sky.h"
#include "render/scene/sky_pictures.h"
#include "rt/scene/camera.h"

namespace {

// Scales the product of a texel's colour spectrum and sun_spectrum down to the picture's
// brightness, so a fully opaque texel gives picture × sun × 2.5e-5 in every band.
constexpr double landscape_light = 2.5e-5;  // the sun's spectrum to the pictures' brightness

// index must lie in 0..sky_picture_count-1. The static array is filled by the first caller, and
// C++ makes any concurrent first callers wait for it. Every later call returns a reference to that
// same decoded picture.
const img_c& shared_picture(int32_t index) {
    // Decoded once, on first use, for every sky of the process.
    static const std::array<img_c, sky_picture_count> pictures = [] {
        std::array<img_c, sky_picture_count> p;
        for (int32_t i = 0; i < sky_picture_count; ++i) {
            // Only the day and night earth maps are resized to sky_earth_map_width ×
            // sky_earth_map_height. The panorama and the floor keep the size they decode to.
            lvx_sky_c::load_picture(p[size_t(i)], i, i == SKY_PICTURE_DAY || i == SKY_PICTURE_NIGHT);
        }
        return p;
    }();
    return pictures[size_t(index)];
}

// Truncates toward zero into lo..hi, whatever the size of v.
int32_t clamped_index(double v, int32_t lo, int32_t hi) {
    // A NaN fails both comparisons and yields lo. Examples: -0.5 gives lo, 3.9 gives 3, and 1e30
    // gives hi, so the cast never sees an out-of-range value.
    if (!(v > lo)) return lo;
    if (!(v < hi)) return hi;
    return int32_t(v);
}

// A zero vector is left as it is rather than divided by zero.
void normalise(double v[3]) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0) {
        for (int i = 0; i < 3; ++i) v[i] /= length;
    }
}

}  // namespace

// Returns false for an index outside the picture table or when decoding fails. With shrink, the
// decoded picture is resized to the earth-map size.
bool lvx_sky_c::load_picture(img_c& out, int32_t index, bool shrink) {
    if (index < 0 || index >= sky_picture_count) return false;
    const sky_picture_t& picture = sky_pictures[index];
    vfile_c file;
    file.create(picture.name, picture.size, const_cast<uint8_t*>(picture.bytes), 420);
    // The vfile reads the embedded bytes in place and must not free them.
    file.owns_buffer = false;
    if (!out.load_memory(file, 0, -1)) return false;
    if (shrink) out.resize(sky_earth_map_width, sky_earth_map_height);
    return true;
}

const img_c& lvx_sky_c::day_map() { return shared_picture(SKY_PICTURE_DAY); }
const img_c& lvx_sky_c::night_map() { return shared_picture(SKY_PICTURE_NIGHT); }
const img_c& lvx_sky_c::panorama() { return shared_picture(SKY_PICTURE_PANORAMA); }
const img_c& lvx_sky_c::floor_map() { return shared_picture(SKY_PICTURE_FLOOR); }

// Maps the pixel's offset from the view centre to a ray and takes that ray's colour from the
// panorama, the floor or the dome. The angle from the camera axis grows in proportion to the
// offset's length.
void lvx_sky_c::render_preview(spectrum_t& out, const ozm_camera_c& camera, int32_t x, int32_t y, int32_t width,
                               int32_t height) const {
    const double f[3] = {camera.Z.x, camera.Z.y, camera.Z.z};
    // r is horizontal and perpendicular to f, because its dot product with f cancels. Its sign
    // follows f[2]. u = f × r completes the frame.
    double r[3] = {f[2] * f[1], -f[2] * f[0], 0};
    normalise(r);
    double u[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
    normalise(u);

    // At the default zoom of 25 this is (25/7 + 3)/1000 ≈ 0.00657 rad per pixel. A pixel 100 away
    // from the centre therefore looks about 37.6° off the axis.
    const double scale = (blocks[SKY_BLOCK_CAMERA].limited_int(SKY_ZOOM) / 7.0 + 3.0) / 1000.0;
    const int32_t a = x - width / 2, b = y - height / 2;
    const double c = std::atan2(double(a), double(b));
    const double d = std::sqrt(double(a) * a + double(b) * b) * scale;
    double dir[3];
    // At the centre, a = b = 0, so d = 0 and dir = f. Rows below the centre (b > 0, a = 0) give c
    // = 0 and turn the ray toward u.
    for (int i = 0; i < 3; ++i) dir[i] = (u[i] * std::cos(c) + r[i] * std::sin(c)) * std::sin(d) + f[i] * std::cos(d);
    double theta = 0, phi = 0;
    direction_to_angles(dir, theta, phi, false);

    // The panorama's rows cover a quarter of the zenith range an
    // equirectangular map would give them, around the horizon; the floor
    // lies beyond them.
    const img_c& land = panorama();
    const img_c& ground = floor_map();
    uint8_t texel[4] = {0, 0, 0, 0};
    // With a height of 128, theta = π/2 gives row (64 − 63)·4 + 63 = 67. Row 0 sits near 66.4° of
    // zenith and row 127 near 111°. Negative rows clamp to the top row.
    const double row = (land.height * theta / std::numbers::pi - 63) * 4 + 63;
    if (land.buffer && row < land.height) {
        const int32_t py = clamped_index(row, 0, land.height - 1);
        // phi lies in −π..π, so the argument stays positive. North (phi = π/2) with a width of
        // 1024 gives 1.625·1024 = 1664, and 1664 % 1024 = 640.
        int32_t px =
            clamped_index((3.75 * std::numbers::pi - phi) * land.width / (2 * std::numbers::pi), 0, INT32_MAX) %
            land.width;
        const int32_t bpp = land.bytes_per_pixel();
        const uint8_t* p = land.buffer + (int64_t(py) * land.width + px) * bpp;
        std::copy(p, p + std::min(bpp, 4), texel);
        // Pictures without an alpha byte count as fully opaque.
        if (bpp < 4) texel[3] = 255;
    } else if (ground.buffer) {
        // This branch is reached only past the panorama's lower edge, where dir[2] < 0, so s is
        // never zero. The Chebyshev length of (dir[0], dir[1]) / s equals tan θ / 2.5. Rings of
        // equal zenith become squares, which reach the floor's edge where |tan θ| = 2.5, about
        // 111.8°.
        const double s = std::max(std::fabs(std::cos(phi)), std::fabs(std::sin(phi))) * dir[2] * 2.5;
        const int32_t px = clamped_index((1 - dir[1] / s) * ground.width * 0.5, 0, ground.width - 1);
        const int32_t py = clamped_index((1 - dir[0] / s) * ground.height * 0.5, 0, ground.height - 1);
        const uint8_t* p = ground.buffer + (int64_t(py) * ground.width + px) * ground.bytes_per_pixel();
        std::copy(p, p + 3, texel);
        texel[3] = 255;
    }

    spectrum_t dome{};
    // The dome is evaluated only when some of it shows through. The clamped angles give rays below
    // the horizon the horizon's radiance.
    if (texel[3] < 255) {
        double dome_theta = 0, dome_phi = 0;
        direction_to_angles(dir, dome_theta, dome_phi, true);
        sky_radiance(dome, dome_theta, dome_phi);
    }
    // With no panorama or floor picture, the texel stays all zero and the dome alone is shown.
    if (texel[3] == 0) {
        out = dome;
        return;
    }
    color3_t rgb = {{texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f}};
    spectrum_t landscape;
    rgb_to_spectrum(landscape, rgb, false);
    // q is the transparency. Alpha 255 gives q = 0, pure landscape; alpha 128 gives q ≈ 0.498.
    const double q = (255 - texel[3]) / 255.0;
    for (int k = 0; k < spectrum_bands; ++k) {
        out[k] = (1 - q) * landscape[k] * sun_spectrum[k] * landscape_light + q * dome[k];
    }
}

void lvx_sky_c::location_caption(str_c& out) const {
    const char degree = 31;  // the stamp font's degree sign
    const pblock_c& earth = blocks[SKY_BLOCK_EARTH];
    const pblock_c& sun = blocks[SKY_BLOCK_SUN];
    // Wide enough to negate any value a file may hold.
    const long long lat = earth.get_int(SKY_LATDEG), lng = earth.get_int(SKY_LNGDEG);
    const int32_t gmt = sun.get_int(SKY_GMT);
    // The hemisphere comes only from the sign of the degrees: negative means N or W, so 0°30'
    // prints as S. Minutes print as stored. GMT gets a '+' only when it is zero or positive; a
    // negative offset prints its own '−'.
    out.printf("[%d%c] %02lld%c%02d'%c %02lld%c%02d'%c %04d-%02d-%02d [%s%d] %02d:%02d", earth.get_int(SKY_HEADING),
               degree, lat < 0 ? -lat : lat, degree, earth.get_int(SKY_LATMIN), lat < 0 ? 'N' : 'S',
               lng < 0 ? -lng : lng, degree, earth.get_int(SKY_LNGMIN), lng < 0 ? 'W' : 'E', sun.get_int(SKY_YEAR),
               sun.get_int(SKY_MONTH), sun.get_int(SKY_DAY), gmt >= 0 ? "+" : "", gmt, sun.get_int(SKY_HOUR),
               sun.get_int(SKY_MINUTE));
}
