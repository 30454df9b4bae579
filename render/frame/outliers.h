#pragma once
// The outlier filter of a light mix supersampled by 2. A pixel far brighter
// than everything around it is a path that found a light by rare chance;
// replacing it by its surroundings' colour costs less than averaging a
// speckle into the output pixel.
//
// A window of 5 x 5 develop-buffer pixels (coordinates clamped into the
// frame) fires when no pixel of it is black (luminance below 1e-6) and the
// brightest of its 3 x 3 interior is more than 1.5 times the brightest of
// its 16-pixel border; its interior pixels inside the frame then take the
// colour of the eighth brightest border pixel. Windows centred on every
// frame pixel decide on the evaluated values alone, and where fired windows
// overlap the one centred last in row order, then column order, wins: what
// one pass over the whole frame would give, whatever the bands.
//
// Bands filter at the same time without seeing each other's rows change:
// the rows a band reads beyond its own are copied in a step of their own,
// after every band is evaluated and before any band writes.

#include <cstdint>
#include <memory>

class frame_channel_c;

class outlier_filter_c {
public:
    // Buffers for that many bands of a develop buffer of width x height
    // pixels, for one develop; false, the filter unusable, when they cannot
    // be had.
    bool prepare(int32_t width, int32_t height, int32_t bands);

    // Step 1, for every band: copies the rows the band reads beyond its own,
    // up to three on each side.
    void keep_margins(const frame_channel_c& buffer, int32_t band, int32_t first_row, int32_t end_row);
    // Step 2, for every band: filters the band's rows in place and writes no
    // other row. Allocates nothing.
    void filter_band(frame_channel_c& buffer, int32_t band, int32_t first_row, int32_t end_row);

private:
    float* band_storage(int32_t band) const { return storage.get() + static_cast<size_t>(band) * band_floats; }

    int32_t width = 0;
    int32_t height = 0;
    int32_t bands = 0;
    size_t band_floats = 0;
    std::unique_ptr<float[]> storage;
};
