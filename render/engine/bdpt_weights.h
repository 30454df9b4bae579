#pragma once
// What the bidirectional kernel's strategy weights read of the subpaths,
// worked out once per subpath: weighting a connection then walks these
// records and evaluates only the vertices the connection joins, whose
// neighbours it changes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/material/spectrum.h"

// A vertex's scattering along a path, between its neighbour on the camera
// side and its neighbour on the light side. Forward is the camera walk's
// direction (eye flag 1, arriving from the camera side), reverse the light
// walk's (eye flag 0, arriving from the light side).
struct bdpt_vertex_weights_t {
    spectrum_t forward;       // the value that weights the strategies
    spectrum_t forward_join;  // the BRDF's own value, for the joins
    spectrum_t reverse;
    spectrum_t reverse_join;
    double forward_density = 0;  // the density of the vertex's choices
    double reverse_density = 0;
};

// Which records a vertex needs besides its forward values: the first
// vertex of a path needs no reverse ones, and the ends of a connection keep
// the density their own subpath gave them.
enum BDPT_WEIGHTS : int32_t {
    BDPT_WEIGHTS_REVERSE = 1,  // reverse and reverse_join
    BDPT_WEIGHTS_FORWARD_DENSITY = 2,
    BDPT_WEIGHTS_REVERSE_DENSITY = 4,
    BDPT_WEIGHTS_ALL = 7,
};

// The first vertex of a path projected onto the film: its value is
// value x (scale x the light's factor when distant) x ratio.
struct bdpt_camera_term_t {
    bool valid = false;  // false: the vertex cannot be joined to the film
    bool zero = true;    // a valid term whose value is 0
    spectrum_t value{};
    double scale = 0;
    double ratio = 0;
};

// The worker's records; they keep their storage from sample to sample.
struct bdpt_weight_lists_t {
    // eye[i] lies between eye vertex i-1 (the camera for i = 0) and i+1;
    // the last holds only its forward density.
    std::vector<bdpt_vertex_weights_t> eye;
    // light[j] lies between light vertex j+1 and j-1 (the light's start for
    // j = 0); the last holds only its reverse density.
    std::vector<bdpt_vertex_weights_t> light;
    double camera[3] = {};  // where the camera vertex was for the eye records

    // The first eye vertex on the film: where it lands, and its term when
    // the second eye vertex follows it.
    bool projected = false;
    double film_distance = 0;
    double lens_point[3] = {};
    double axis[3] = {};
    bdpt_camera_term_t eye_camera;

    // The light end: emitted radiance and radiance over the light
    // sampler's density, both times the camera weight, and the factor of
    // distant lights; lit false for a light the strategies do not weigh.
    bool lit = false;
    spectrum_t emitted{};
    spectrum_t weighted{};
    double factor = 0;

    // The ends of the connection being weighted, and the path's products.
    bdpt_vertex_weights_t ends[2];
    std::vector<spectrum_t> forward;
    std::vector<spectrum_t> reverse;
};
