#pragma once
// The physical sky's sun (or, at night, its moon) as a light for the
// bidirectional kernel: a disc far away in the body's direction whose
// light paths are aimed at the cells of a sun-facing grid that the visible
// triangles cover, so no path is spent on empty space.

#include <cstdint>
#include <vector>

#include "render/material/spectrum.h"

class lvx_scene_c;
class lvx_sky_c;
class lvx_thread_c;
class trace_c;
struct path_vertex_t;

// Distance from the scene's centre to the lit body's disc, in scene units.
constexpr double sun_light_distance = 4096000.0;

// Which body of the sky gives light.
enum SUN_BODY : int32_t { SUN_BODY_NONE, SUN_BODY_SUN, SUN_BODY_MOON };

// The sun when "Use Sun" is on and it stands above the horizon, else the
// moon when it does, else none.
SUN_BODY sun_light_body(const lvx_sky_c& sky);

// One covered cell of the aiming grid.
struct aim_cell_t {
    int16_t column;
    int16_t row;
};

class lvx_gun_c {
public:
    lvx_gun_c() = default;
    virtual ~lvx_gun_c() = default;
    lvx_gun_c(const lvx_gun_c&) = delete;
    lvx_gun_c& operator=(const lvx_gun_c&) = delete;

    // Frees the cells: the light is not prepared.
    void clear();
    // Prepares the light for the scene's current frame and its sky, or
    // leaves it unprepared (physical sky or sun off, body below the horizon,
    // nothing visible in front of the disc). Reads the scene's bbox, so it
    // runs after the box is known. Prints nothing.
    void build(trace_c* trace, lvx_scene_c* scene, int32_t grid_size);
    // Fills cells from the visible faces projected onto the grid (called by
    // build).
    void build_aiming_map();

    // True when light paths may start from the sun: cell_count is not 0.
    bool prepared() const { return cell_count != 0; }

    // The start vertex of a sun light path: position on the disc, shading
    // normal dir, throughput (spectrum times solid angle), incoming toward
    // a random point of a random covered cell, light_factor. Reads the
    // light dimensions 1 to 5 of the worker's sampler; touches no other
    // field of the vertex. Only when prepared.
    void sample(lvx_thread_c& worker, path_vertex_t& out) const;
    // For a path that ends at the body: L its spectrum, L_omega the spectrum
    // times its solid angle, factor the start vertex's light_factor.
    void evaluate(spectrum_t& L, spectrum_t& L_omega, double& factor) const;
    // Whether a light path from the disc can arrive at the point p: some
    // covered cell lies where the lines from the disc through p meet the
    // aiming grid. False when the light is not prepared.
    bool reaches(const double p[3]) const;
    // True, with the body's spectrum, when the unit direction w falls inside
    // the lit body's disc. False before the first build.
    bool disc_radiance(const double w[3], spectrum_t& out) const;

    lvx_scene_c* scene = nullptr;  // the scene of the last build; not owned
    double origin[3] = {};         // centre of the body's disc
    double dir[3] = {};            // unit direction the light travels
    double u[3] = {}, v[3] = {};   // unit axes of the aiming grid
    int32_t grid_size = 0;         // cells along each side
    double focus = 0;              // 1 / tan of the grid's half angle
    std::vector<aim_cell_t> cells;  // covered cells, row by row, then by column
    int32_t cell_count = 0;         // 0: not prepared
    // Read by build so the samples need no block lookups: the lit body,
    // the sky's sun "Blending" row (the light layer of 'U' paths) and the
    // light factor of every start vertex.
    SUN_BODY body = SUN_BODY_NONE;
    int32_t layer = 0;
    double light_factor = 0;

private:
    const lvx_sky_c* sky = nullptr;
};
