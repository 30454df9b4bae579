/*
 * Keeps, for each path, a stack of the media it is inside. push records an entered body with its
 * index and absorption distance clamped so they can be divided by. pop drops the innermost body
 * and moves the enclosing medium's last point to the exit. index_ratio picks the stored ratio or a
 * computed one at the next surface. attenuate dims a spectrum by the innermost medium's absorption
 * since its last point.
 */
#include "render/material/media.h"

#include <algorithm>
#include <cmath>

#include "render/material/scene_units.h"

namespace {

// The bounds of the layers' index and absorption rows (0.01 cm in scene
// units); the media divide by both.
constexpr double lowest_index = 1;
constexpr double highest_index = 1000;
constexpr double shortest_absorption = 0.01 * units_per_cm;

double sound_index(double index) {
    // A NaN fails the comparison and takes the lower bound; 0 or -2 give 1, and 1e9 gives 1000.
    if (!(index >= lowest_index)) return lowest_index;  // NaN included
    return std::min(index, highest_index);
}

// A distance of 0, a negative one or a NaN each take the shortest distance, so attenuate never
// divides by zero.
double sound_absorption(double distance) { return distance >= shortest_absorption ? distance : shortest_absorption; }

}  // namespace

void lvx_media_c::push(const ray_hit_t& hit, const material_c* material, const medium_t& medium, double ratio) {
    medium_entry_t entry;
    entry.entering_hit = hit;
    entry.material = material;
    entry.colour = medium.colour;
    entry.ratio = ratio;
    entry.index = sound_index(medium.index);
    entry.absorbing = medium.absorbing;
    entry.absorption_distance = sound_absorption(medium.absorption_distance);
    entries_.add(entry);
}

void lvx_media_c::pop(const ray_hit_t& hit) {
    const int32_t n = entries_.cnt();
    if (n == 0) return;
    entries_.resize(n - 1);
    // The new innermost medium's last point moves to the exit, so it absorbs only from there and
    // not across the inner body.
    if (n > 1) std::copy_n(hit.position, 3, entries_[n - 2].entering_hit.position);
}

bool lvx_media_c::leaving(const material_c* material) const {
    return entries_.cnt() > 0 && innermost().material == material;
}

double lvx_media_c::index_ratio(const material_c* material, double layer_index) const {
    if (entries_.cnt() == 0) return sound_index(layer_index);
    if (innermost().material == material) return innermost().ratio;
    // innermost().index went through sound_index on push, so it is at least 1.
    return sound_index(layer_index) / innermost().index;
}

void lvx_media_c::attenuate(const ray_hit_t& hit, spectrum_t& spectrum) {
    if (entries_.cnt() == 0) return;
    medium_entry_t& medium = entries_[entries_.cnt() - 1];
    if (!medium.absorbing) return;
    double* last = medium.entering_hit.position;
    const double dx = hit.position[0] - last[0], dy = hit.position[1] - last[1], dz = hit.position[2] - last[2];
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    std::copy_n(hit.position, 3, last);
    spectrum_t transmitted;
    // For example, colour 0.5 over twice the absorption distance leaves 0.25 in each band.
    spectrum_pow(transmitted, distance / medium.absorption_distance, medium.colour);
    for (int band = 0; band < spectrum_bands; ++band) spectrum[band] *= transmitted[band];
}
