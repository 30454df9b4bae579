#pragma once
// Contributions of one sample on their way into the frame: the kernel fills
// the worker's list, the worker splats it through its pixel filter.

#include <cstdint>
#include <vector>

#include "render/engine/pixel_sample.h"
#include "render/material/spectrum.h"

struct light_sample_t {
    spectrum_t value{};
    int32_t pixel_x = 0;
    int32_t pixel_y = 0;
    double film_x = 0;  // pixels with fraction
    double film_y = 0;
    int32_t layer = 0;  // light layer 0..9
    // Brought through the film by a light subpath, to whichever pixel it
    // reaches, rather than gathered at the sample's own pixel.
    bool through_film = false;
};

// Emptied at the start of every sample; its storage is kept, so a worker
// stops allocating once the list has grown to its longest sample.
class light_sample_list_t {
public:
    light_sample_list_t() { records.reserve(128); }

    void reset() { records.clear(); }
    // The sample's gathered spectrum at its pixel, for light layer `layer`.
    void add(const pixel_sample_t& sample, int32_t layer) {
        records.push_back({sample.spectrum, sample.pixel_x, sample.pixel_y, sample.film_x, sample.film_y, layer});
    }
    void add(const light_sample_t& record) { records.push_back(record); }

    int32_t count() const { return static_cast<int32_t>(records.size()); }
    const light_sample_t& operator[](int32_t i) const { return records[static_cast<size_t>(i)]; }
    auto begin() const { return records.begin(); }
    auto end() const { return records.end(); }

private:
    std::vector<light_sample_t> records;
};
