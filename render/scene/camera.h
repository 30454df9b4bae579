#pragma once
// Cameras of an animation frame: where the viewer stands, and how image
// samples become rays and world points become film positions. A frame
// creates photographic cameras only: a thin lens on 36 mm film.
//
// Film coordinates: x grows to the right, y downwards, in pixels of the
// frame; the film's half width is one unit at the film distance.

#include <cstdint>

#include "render/material/spectrum.h"
#include "render/scene/aperture.h"
#include "ui/pblock/pblocky.h"

class lvx_scene_c;
class lvx_thread_c;
class ray_query_c;
class str_c;
struct pixel_sample_t;

// The film every photographic camera exposes: its view spans
// 2 atan(film width / 2 / focal length) across.
constexpr double camera_film_width_mm = 36.0;

enum CAMERA_BLOCK : int32_t { CAMERA_BLOCK_POS = 0, CAMERA_BLOCK_OPTICS = 1, CAMERA_BLOCK_EXPOSURE = 2 };

// Value ids inside their blocks.
enum CAMERA_POS_VALUE : int32_t {
    CAMERA_ALIAS,
    CAMERA_CAMX,  // position, metres
    CAMERA_CAMY,
    CAMERA_CAMZ,
    CAMERA_WFWDX,  // viewing direction
    CAMERA_WFWDY,
    CAMERA_WFWDZ,
    CAMERA_STRFX,  // right arm, the image's x axis
    CAMERA_STRFY,
    CAMERA_STRFZ,
};
enum CAMERA_OPTICS_VALUE : int32_t {
    CAMERA_LENS,       // lvx_lens_c: its diameter is the focal length
    CAMERA_DIAPHRAGM,  // lvx_diaphragm_c
    CAMERA_AUTO_FOCUS,
    CAMERA_TARGET_DIST,  // cm
    CAMERA_USE_Z_CLIP,
    CAMERA_Z_CLIP,  // cm
    CAMERA_SHIFT_FILM_X,  // percent of the image width
    CAMERA_SHIFT_FILM_Y,  // percent of the image height
};
enum CAMERA_EXPOSURE_VALUE : int32_t { CAMERA_SHUTTER_SPEED, CAMERA_ISO_FILM, CAMERA_MOTION_BLUR };

enum CAMERA_TYPE : int32_t { CAMERA_TYPE_PHOTOGRAPHIC = 0, CAMERA_TYPE_PANORAMIC = 1, CAMERA_TYPE_FISHEYE = 2 };

// Where a world point lands on the film, seen through one lens point.
struct camera_projection_t {
    double film_distance = 0;  // of the image plane, in film units
    double film_x = 0;         // pixels with fraction
    double film_y = 0;
    int32_t pixel_x = 0;  // floor of the film position
    int32_t pixel_y = 0;
    double lens_point[3] = {};  // scene units
    double forward[3] = {};     // the camera axis at the sample's time
};

class lvx_camera_c : public pblocky_c {
public:
    lvx_camera_c();  // the "pos" block at its defaults
    ~lvx_camera_c() override = default;
    lvx_camera_c(const lvx_camera_c&) = delete;
    lvx_camera_c& operator=(const lvx_camera_c&) = delete;

    // 1 "panoramic", 2 "fisheye", any other "photographic".
    const char* type_name(int32_t type_id) const override;

    // The ray of one image sample: origin on the lens, unit direction.
    // Called by every worker at once; allocates nothing.
    virtual void primary_ray(lvx_thread_c& worker, double origin[3], double direction[3],
                             const pixel_sample_t& sample) const = 0;
    // Projects a world point onto the film through a lens point sampled as
    // primary_ray samples it (the exact inverse for the same lens numbers).
    // The sample gives the frame's sizes. False when the point lies behind
    // the lens (out is then untouched past lens_point and forward) or lands
    // outside the frame.
    virtual bool project_point(lvx_thread_c& worker, const double point[3], const pixel_sample_t& sample,
                               camera_projection_t& out) const = 0;
    // One line for the user interface and the render stamp.
    virtual void label(str_c& out) const = 0;
    // True when the camera clips; distance is then the clip distance in cm.
    virtual bool z_clip(float& distance) const;
    virtual bool motion_blur() const;
    virtual int32_t iso() const;
    virtual float shutter() const;  // 1 / seconds; 0 without a shutter
    // Settles what depends on the scene's geometry (an automatic focus
    // distance) once per update: run it after the scene's tree is built and
    // before any worker starts, so workers only ever read the camera.
    virtual void resolve_focus(const ray_query_c& tree);

    // The basis from the "pos" block.
    void update_basis();
    // The placement that this worker's sample sees: between this frame's
    // camera and the next frame's camera at the scene's current camera
    // index when the camera blurs motion, else the camera's own.
    void shutter_basis(lvx_thread_c& worker, double out_position[3], double out_forward[3], double out_right[3],
                       double out_up[3]) const;

    lvx_scene_c* scene = nullptr;  // not owned; set by the frame that adds the camera
    double position[3] = {};        // scene units
    double forward[3] = {0, 1, 0};  // orthonormal, up = right x forward
    double right[3] = {1, 0, 0};
    double up[3] = {0, 0, 1};

protected:
    // Looks up the camera to blur towards (the next frame's camera at the
    // scene's current camera index) and the frame rate; run by update.
    void update_motion();

    const lvx_camera_c* blur_target = nullptr;  // the next frame's camera, when blurring
    double frames_per_second = 0;
};

class lvx_camera_photographic_c : public lvx_camera_c {
public:
    lvx_camera_photographic_c();  // all three blocks at their defaults, updated
    ~lvx_camera_photographic_c() override = default;

    int32_t block_count() const override { return 3; }
    int32_t type_id() const override { return CAMERA_TYPE_PHOTOGRAPHIC; }
    // Derives everything below from the blocks. Run before every render,
    // while no worker runs; forgets an automatic focus distance.
    void update() override;
    void resolve_focus(const ray_query_c& tree) override;

    void primary_ray(lvx_thread_c& worker, double origin[3], double direction[3],
                     const pixel_sample_t& sample) const override;
    bool project_point(lvx_thread_c& worker, const double point[3], const pixel_sample_t& sample,
                       camera_projection_t& out) const override;
    // "35mm f/8 1/125s ISO 100".
    void label(str_c& out) const override;
    bool z_clip(float& distance) const override;
    bool motion_blur() const override;
    int32_t iso() const override;
    float shutter() const override;

    // Distance to the first surface of the tree along the camera axis;
    // distance is left alone when the axis meets nothing.
    void find_focus(const ray_query_c& tree, double& distance) const;

    // Multiplies every camera path: the exposure in every band.
    spectrum_t weight{};
    double film_distance = 0;    // of the plane whose half width is 1
    double aperture_radius = 0;  // scene units
    double focus_distance = 0;   // scene units
    double shift_x = 0;          // in film half widths
    double shift_y = 0;          // in film half heights
    double exposure = 0;         // seconds / f-number squared
    // False while an automatic focus distance is still to be found; until
    // then the camera focuses at "Target dist".
    bool focus_known = true;

private:
    // The lens point of the worker's sample and the placement it sees.
    void lens_sample(lvx_thread_c& worker, double lens[2], double p[3], double f[3], double r[3], double u[3]) const;

    aperture_shape_t aperture{};  // the diaphragm's shape at update
};
