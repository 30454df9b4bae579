#pragma once
// The physical sky: a place on the earth, a local date and time, the state
// of the atmosphere and preview settings, kept in seven parameter blocks.
// update turns them into the sun's and moon's directions, discs and spectra
// and the sky model's coefficients; the dome radiance and the previews are
// read from that state. Readers (render workers, previews) may run on many
// threads at once, but never while something updates the sky.

#include <cstdint>
#include <cstdio>

#include "foundation/image/img.h"
#include "render/material/color.h"
#include "render/material/spectrum.h"
#include "ui/pblock/pblocky.h"
#include "ui/pblock/pnotifier.h"

class inic_group_c;
class ozm_camera_c;
class str_c;

enum SKY_BLOCK : int32_t {
    SKY_BLOCK_EARTH,
    SKY_BLOCK_SUN,
    SKY_BLOCK_MOON,
    SKY_BLOCK_GAS,
    SKY_BLOCK_PREVIEW,
    SKY_BLOCK_ANIMATION,
    SKY_BLOCK_CAMERA,
    SKY_BLOCK_COUNT
};

// Value ids inside their blocks.
enum SKY_EARTH_VALUE : int32_t { SKY_LATDEG, SKY_LATMIN, SKY_LNGDEG, SKY_LNGMIN, SKY_HEADING };
enum SKY_SUN_VALUE : int32_t {
    SKY_SUN_USE,
    SKY_YEAR,
    SKY_MONTH,
    SKY_DAY,
    SKY_GMT,
    SKY_HOUR,
    SKY_MINUTE,
    SKY_SUN_CLARITY,
    SKY_BLENDING
};
enum SKY_MOON_VALUE : int32_t { SKY_MOON_USE, SKY_MOON_CLARITY };
enum SKY_GAS_VALUE : int32_t { SKY_TURBIDITY, SKY_AEROSOL };
enum SKY_PREVIEW_VALUE : int32_t { SKY_EXPOSURE, SKY_PREVIEW_QUALITY };
enum SKY_ANIMATION_VALUE : int32_t { SKY_USE_TIMESTEP, SKY_TIMESTEP };
enum SKY_CAMERA_VALUE : int32_t { SKY_PAN, SKY_TILT, SKY_ZOOM };

// The built-in preview pictures, in load_picture's numbering.
enum SKY_PICTURE : int32_t { SKY_PICTURE_DAY, SKY_PICTURE_NIGHT, SKY_PICTURE_PANORAMA, SKY_PICTURE_FLOOR };

// Distance at which the sun's and moon's discs stand, in scene units.
constexpr double sky_disc_distance = 4096000.0;

// Zenith angle theta (0 up) and azimuth phi of a unit direction, z up. With
// clamp_below, directions under the horizon read as the horizon.
void direction_to_angles(const double dir[3], double& theta, double& phi, bool clamp_below);
// Equirectangular map coordinates of a unit direction, the map turned by
// rotation degrees about z. v lies in [-1, 0]; neither is wrapped.
void direction_to_uv(double uv[2], const double dir[3], float rotation);
// The aerosol coefficient of a turbidity.
double sky_aerosol_beta(double turbidity);

class lvx_sky_c : public pnotifier_c, public pblocky_c {
public:
    lvx_sky_c();  // default settings, outputs complete
    ~lvx_sky_c() override = default;
    lvx_sky_c(const lvx_sky_c&) = delete;
    lvx_sky_c& operator=(const lvx_sky_c&) = delete;

    // Passes a row's change on to the listener; recomputes nothing.
    void notify(pblock_c* block, int32_t id) override;

    int32_t block_count() const override { return SKY_BLOCK_COUNT; }
    const char* type_name(int32_t) const override { return "sky"; }
    int32_t type_id() const override { return 0; }
    // Every output from the blocks and the frame.
    void update() override;
    void set_frame(int32_t new_frame);

    double julian_day() const;
    // Radians, negative north and west.
    float latitude() const;
    float longitude() const;
    // The earth's surface normal n at a place and the sunward vector s, in
    // one frame: n . s is the cosine of the sun's zenith angle there.
    void earth_normal(float lat, float lon, float n[3], float s[3]) const;

    // Dome radiance seen along a unit world direction; below the horizon
    // the horizon's.
    void radiance(const double dir[3], spectrum_t& out) const;
    void sky_radiance(spectrum_t& out, double theta, double phi) const;
    // The sun's light after the atmosphere for a body at that zenith angle.
    void attenuated_spectrum(spectrum_t& out, double zenith) const;
    void build_daylight_basis();
    void update_sky_model();
    void update_moon_light();
    void update_sun_light();

    // Decodes built-in picture 0 to 3; shrink makes it 260 x 132.
    static bool load_picture(img_c& out, int32_t index, bool shrink);
    // The pictures every sky shows, decoded on first use and shared.
    static const img_c& day_map();
    static const img_c& night_map();
    static const img_c& panorama();
    static const img_c& floor_map();

    // Radiance of pixel (x, y) of a width x height stereographic preview
    // looking along the camera's z axis.
    void render_preview(spectrum_t& out, const ozm_camera_c& camera, int32_t x, int32_t y, int32_t width,
                        int32_t height) const;
    // Place and time for the render stamp; character 31 is its degree sign.
    void location_caption(str_c& out) const;

    // Atmosphere files (".sky") and the sky's group in scene files; a save
    // that fails says why in why when given.
    bool save(const char* path, str_c* why = nullptr) const;
    bool load(const char* path);
    bool save_group(std::FILE* file, const char* group_name) const;
    bool load_group(const inic_group_c* group);

    pnotifier_c* listener = nullptr;  // not owned
    int32_t frame = 0;

    color3_t sun_color{};  // largest component 1, or black
    spectrum_t sun_spectrum{};
    double sun_solid_angle = 0;
    double sun_dir[3] = {};
    double sun_u[3] = {}, sun_v[3] = {};  // span the sun's disc
    double sun_radius = 0;                 // at sky_disc_distance
    color3_t moon_color{};
    spectrum_t moon_spectrum{};
    double moon_solid_angle = 0;
    double moon_dir[3] = {};
    double moon_t[3] = {}, moon_b[3] = {};
    double moon_radius = 0;
    double sun_zenith = 0, sun_azimuth = 0;
    double moon_zenith = 0, moon_azimuth = 0;
    double observer_e[3] = {}, observer_f[3] = {};  // horizontal axes, earth frame
    // Row-major 4 x 4, acting on column vectors.
    float earth_matrix[16] = {};  // inverse of day_matrix
    float day_matrix[16] = {};    // ecliptic frame to the earth's, at the current time
    float year_matrix[16] = {};   // place on the orbit: (1, 0, 0) to the earth from the sun
    float moon_matrix[16] = {};   // (1, 0, 0) to the observer from the moon, earth's frame
    double turbidity = 0;
    double aerosol = 0;  // the Angstrom exponent
    double perez_Y[5] = {}, perez_x[5] = {}, perez_y[5] = {};
    double zenith_Y = 0, zenith_x = 0, zenith_y = 0;
    spectrum_t daylight_s0{}, daylight_s1{}, daylight_s2{};
    img_c preview;  // 204 x 204 RGB8: the editor's picture and the file thumbnail

private:
    void create_blocks();
    void update_positions();
};
