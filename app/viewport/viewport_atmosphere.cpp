/*
 * Keeps a copy of the sky's dome and sun direction for the engine thread. On the owning thread,
 * refresh snapshots the sky's inputs and rebuilds the dome into scratch only when they differ from
 * the last snapshot. It then hands the dome over into held under the lock. Readers copy held and
 * held_sun under that same lock, so each read sees one whole hand-over.
 */
#include "app/viewport/viewport_atmosphere.h"

#include <algorithm>

#include "render/scene/sky.h"

viewport_atmosphere_c::state_t viewport_atmosphere_c::state_of(const lvx_sky_c& sky) {
    state_t s{};
    std::copy_n(sky.sun_dir, 3, s.sun_dir);
    s.sun_zenith = sky.sun_zenith;
    s.sun_azimuth = sky.sun_azimuth;
    s.zenith_Y = sky.zenith_Y;
    s.zenith_x = sky.zenith_x;
    s.zenith_y = sky.zenith_y;
    std::copy_n(sky.perez_Y, 5, s.perez_Y);
    std::copy_n(sky.perez_x, 5, s.perez_x);
    std::copy_n(sky.perez_y, 5, s.perez_y);
    for (const spectrum_t* basis : {&sky.daylight_s0, &sky.daylight_s1, &sky.daylight_s2})
        s.daylight.insert(s.daylight.end(), std::begin(basis->v), std::end(basis->v));
    return s;
}

bool viewport_atmosphere_c::refresh(const lvx_sky_c& sky) {
    state_t now = state_of(sky);
    if (taken_once && now == taken) return false;
    scratch.resize(size_t(viewport_sky_vertices) * viewport_sky_floats_per_vertex);
    viewport_sky_dome(sky, scratch.data());
    taken = std::move(now);
    taken_once = true;
    std::lock_guard<std::mutex> hold(lock);
    // The swap hands the new dome over without copying it under the lock, and scratch keeps the
    // old buffer for the next rebuild.
    held.swap(scratch);
    std::copy_n(taken.sun_dir, 3, held_sun.begin());
    return true;
}

bool viewport_atmosphere_c::dome(float* vertices) const {
    std::lock_guard<std::mutex> hold(lock);
    if (held.empty()) return false;
    std::copy(held.begin(), held.end(), vertices);
    return true;
}

std::array<double, 3> viewport_atmosphere_c::sun_dir() const {
    std::lock_guard<std::mutex> hold(lock);
    return held_sun;
}
