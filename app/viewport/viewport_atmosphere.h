#pragma once
// The scene's sky as the viewport draws it: the dome's vertices (positions
// and radiance colours) and the sun's direction that lights the meshes. The
// sky belongs to the GUI thread, whose atmosphere editor changes it in
// place; the engine thread never reads it: the GUI thread takes what the
// viewport needs and hands it over here. Platform-neutral.

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "app/viewport/viewport_sky.h"

class lvx_sky_c;

class viewport_atmosphere_c {
public:
    // The thread that owns the sky: when the sky's state has changed since
    // the last hand-over, the dome's colours are taken anew (1,681
    // radiance evaluations) and handed over with the sun's direction. True
    // when it handed a new state over.
    bool refresh(const lvx_sky_c& sky);
    // Any thread: the dome's 41 x 41 vertices (viewport_sky_dome's layout)
    // as last handed over; false, writing nothing, before the first.
    bool dome(float* vertices) const;
    // Any thread: the sun's direction as last handed over; 0 before the
    // first.
    std::array<double, 3> sun_dir() const;

private:
    // What the dome's radiance and the sun's direction read of the sky.
    struct state_t {
        double sun_dir[3], sun_zenith, sun_azimuth;
        double zenith_Y, zenith_x, zenith_y;
        double perez_Y[5], perez_x[5], perez_y[5];
        std::vector<double> daylight;  // s0, s1, s2
        bool operator==(const state_t&) const = default;
    };
    static state_t state_of(const lvx_sky_c& sky);

    // The owning thread's alone.
    bool taken_once = false;
    state_t taken{};
    std::vector<float> scratch;
    // Under lock: what the engine thread reads.
    mutable std::mutex lock;
    std::vector<float> held;  // empty before the first hand-over
    std::array<double, 3> held_sun{};
};
