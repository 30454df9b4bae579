#pragma once
// Where each sample of a render falls on the film. A render first levels
// the frame it continues: the pixels below the highest count take one
// sample each, round after round (those at the lowest count first), in a
// keyed scattered order; then full passes follow, each visiting every pixel
// exactly once in a pseudo-random order of its own. So the pixels any part
// of a pass reaches are scattered over the frame without a pattern, and
// after any run of stops and resumes the counts spread no wider than one
// run's.
// Within a pixel, the positions of its successive samples follow a
// (0, 2)-sequence under a digital shift of that pixel's own, indexed by the
// pixel's count: every pixel is evenly covered by its own samples, an even
// region of the image, a lamp seen directly, gets the same from every pass.
// The count and the pixel's key give the sample's other dimensions a
// sequence of the pixel's own too (lvx_rqmc_c::set_pixel).

#include <cstdint>
#include <functional>
#include <vector>

struct film_sample_t {
    double x, y;         // in pixels with fraction: 0 <= x < width, 0 <= y < height
    uint64_t pass;       // the sample's place among its pixel's samples, earlier renders' included
    uint64_t pixel_key;  // a hash of the pixel and the render, the pixel's own randomisation
};

class pixel_passes_c {
public:
    // Each pixel's samples so far, by its index row after row.
    using counts_t = std::function<uint32_t(uint64_t pixel)>;

    // For a frame of width x height pixels (both at least 1); key varies the
    // orders and shifts from one render to the next, and a resumed render
    // keeps it. counts, when given, tells each pixel's samples so far; the
    // levelling rounds' orders then also follow `resumed` (the frame's
    // total), so that a render resumed again takes other ones.
    void reset(int32_t width, int32_t height, uint64_t key, const counts_t& counts = nullptr, uint64_t resumed = 0);
    // Where sample n of the render falls on the film, and whose it is.
    film_sample_t sample(uint64_t n) const;
    // The samples after which every pixel holds at least `passes`: the
    // render's first that many samples bring every pixel to exactly that
    // count, or leave one above it that already was.
    uint64_t samples_until(uint64_t passes) const;

    int32_t width() const { return w; }
    int32_t height() const { return h; }
    uint64_t key() const { return render_key; }
    // The highest count at the start: full passes go on from there.
    uint64_t highest() const { return top; }
    uint64_t levelling_samples() const { return levelling; }

private:
    // Levelling rounds from count `from` to `to` (exclusive), each over the
    // first `pixels` of `order`, starting at sample `begin`.
    struct rounds_t {
        uint64_t begin;
        uint64_t from, to;
        uint64_t pixels;
    };
    film_sample_t place(uint64_t pixel, uint64_t pass) const;

    int32_t w = 0;
    int32_t h = 0;
    uint64_t render_key = 0;
    uint64_t level_key = 0;
    uint64_t top = 0;
    uint64_t levelling = 0;
    std::vector<uint32_t> order;  // pixels by count, lowest first; only when the counts differ
    std::vector<rounds_t> rounds;
};
