#pragma once
// The stack of nested media a path is inside, one per render worker: entered
// bodies are pushed, left ones popped, and the innermost one absorbs along
// the path and sets the index ratio at the next surface.

#include <cstdint>

#include "foundation/vector.h"
#include "render/engine/ray_hit.h"
#include "render/material/spectrum.h"

class material_c;

// What a transmitting layer says of the medium behind its surface, read at
// the hit where the path enters.
struct medium_t {
    spectrum_t colour;               // transmittance over one absorption distance
    double index = 1;                // nd
    bool absorbing = false;
    double absorption_distance = 0;  // scene units
};

struct medium_entry_t {
    // Where the path entered. Its position is reused as the medium's last
    // point, from which the next absorption distance is measured.
    ray_hit_t entering_hit;
    // The entered body's material (that of the entering hit's mesh), which
    // tells a surface of the same body, through which the path leaves.
    const material_c* material;
    spectrum_t colour;
    double ratio;  // used to enter: the body's index over the enclosing one's
    double index;
    bool absorbing;
    double absorption_distance;
};

class lvx_media_c {
public:
    lvx_media_c() : entries_(64) {}
    lvx_media_c(const lvx_media_c&) = delete;
    lvx_media_c& operator=(const lvx_media_c&) = delete;

    // Keeps the storage, so paths after the first allocate nothing.
    void clear() { entries_.resize(0); }

    // Indices outside the index row's 1..1000 and absorption distances short
    // of its 0.01 cm (values from files) are brought into those ranges.
    void push(const ray_hit_t& hit, const material_c* material, const medium_t& medium, double ratio);
    // The outer medium, if any, absorbs from the exit point at hit onward.
    void pop(const ray_hit_t& hit);

    // True when the path is inside a body of this material, so a surface of
    // it is where the path leaves.
    bool leaving(const material_c* material) const;
    // Leaving: the ratio stored on entering. Entering: layer_index over the
    // innermost medium's index, or layer_index alone from empty space.
    double index_ratio(const material_c* material, double layer_index) const;

    // Beer-Lambert through the innermost medium from its last point to hit,
    // which becomes its last point.
    void attenuate(const ray_hit_t& hit, spectrum_t& spectrum);

    int32_t depth() const { return entries_.cnt(); }
    // Only while depth() > 0.
    const medium_entry_t& innermost() const { return entries_[entries_.cnt() - 1]; }

private:
    tvector_c<medium_entry_t> entries_;
};
