#pragma once
// The frame buffer of a render: ten light layers and nine auxiliary channels
// of accumulated sums, the sample count of every pixel that turns them into
// that pixel's own averages, and the packed develop buffer.
//
// A render stopped anywhere within a pass leaves pixels with one sample more
// than others, so light is divided by what brought it. The light of the
// camera subpaths (and every auxiliary channel) reaches only the pixels
// around its sample: each pixel divides it by what it received itself, its
// count while samples stay in their pixel, else the filter weights its
// samples and its neighbours' actually gave it. The light that light
// subpaths bring through the film lands anywhere in the frame, whichever
// pixels got a sample: it is kept apart, in a splat layer at the output's
// resolution (stored / supersampling), and divided by the frame's mean
// samples per output pixel. Readers add the two. Samples counted without a
// pixel (frames of older files, a thumbnail made of averages) count evenly:
// every pixel holds total / pixels of them.
//
// Within the first pass some pixels have no camera sample yet: until each
// has one, readers take such a pixel's camera part (and its auxiliary
// channels) from the nearest pixel that has, as a progressive preview shows
// coarse pixels first; its light from light subpaths stays its own. The sums
// and counts stay as the samples left them.

#include "render/frame/frame_channel.h"
#include "render/frame/frame_format.h"
#include "render/material/color.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class bloom_glare_c;
class progress_c;

class frame_c {
public:
    frame_c();
    virtual ~frame_c();
    frame_c(const frame_c&) = delete;
    frame_c& operator=(const frame_c&) = delete;

    // Lays the frame out afresh, all sums and the count at 0: each size raised
    // to a multiple of 4, then times the supersampling factor; the enabled
    // channels (channel 0 alone without a list), a splat layer for each
    // light layer, the weights with supersampling, and the develop buffer.
    // False, leaving an empty frame, when the sizes cannot be stored.
    // Making, when given, counts the bytes made piece by piece and may give
    // the making up (progress_c::cancel): false then too, the frame empty.
    bool create(FRAME_STORAGE storage, int32_t width, int32_t height, int32_t supersampling,
                const channel_enables_t* enables, progress_c* making = nullptr);
    // The source's channel set, empty, at this size and supersampling 1.
    bool create_like(FRAME_STORAGE storage, int32_t width, int32_t height, const frame_c& source);
    // Whether create with these stored sizes would give exactly this layout.
    bool same_layout(FRAME_STORAGE storage, int32_t stored_width, int32_t stored_height, int32_t supersampling,
                     const channel_enables_t* enables) const;
    // Zeroes every channel, splat layer, count and weight, not the develop
    // buffer.
    void clear();

    FRAME_STORAGE storage() const { return storage_kind; }
    int32_t width() const { return stored_width; }
    int32_t height() const { return stored_height; }
    int32_t supersampling() const { return supersampling_factor; }
    frame_channel_c* channel(FRAME_CHANNEL channel) const { return channels[channel].get(); }
    // A light layer's light from light subpaths, at output pixels; null for
    // other channels and absent layers.
    frame_channel_c* splat_channel(FRAME_CHANNEL channel) const {
        return channel >= 0 && channel < frame_light_layers ? splats[size_t(channel)].get() : nullptr;
    }
    int32_t splat_width() const { return supersampling_factor > 0 ? stored_width / supersampling_factor : 0; }
    int32_t splat_height() const { return supersampling_factor > 0 ? stored_height / supersampling_factor : 0; }
    // Light a light subpath brings to output pixel (x, y), from any worker.
    void add_splat(FRAME_CHANNEL layer, int32_t x, int32_t y, const color3_t& color) {
        if (frame_channel_c* c = splat_channel(layer)) c->add(x, y, color);
    }
    // The share of a camera sample's filter that falls on stored pixel
    // (x, y), from any worker; kept with supersampling only (without it a
    // sample's light stays in its pixel and its count is its weight).
    void add_weight(int32_t x, int32_t y, float weight) {
        if (weights && inside(x, y) && weight != 0.0f)
            std::atomic_ref<float>(weights[pixel_index(x, y)]).fetch_add(weight, std::memory_order_relaxed);
    }
    bool keeps_weights() const { return bool(weights); }
    frame_channel_c* develop_buffer() const { return develop.get(); }
    // frame_channel_c::prefetch on every channel.
    void prefetch(int32_t x, int32_t y) const {
        for (const auto& c : channels)
            if (c) c->prefetch(x, y);
    }
    // The bloom and glare kernels one develop of this frame keeps for the
    // next; develops of one frame never run at once.
    bloom_glare_c& bloom_glare();

    // Hosts count every delivered sample at its pixel, from any worker at
    // once. Returns the total.
    uint64_t count_sample(int32_t x, int32_t y) {
        if (inside(x, y)) std::atomic_ref<uint32_t>(counts[pixel_index(x, y)]).fetch_add(1, std::memory_order_relaxed);
        // Releases the pixel's count to whoever reads this total (update_scale).
        return samples.fetch_add(1, std::memory_order_release) + 1;
    }
    // A sample spread evenly over every pixel.
    uint64_t count_sample() {
        even_samples.fetch_add(1, std::memory_order_relaxed);
        return samples.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    uint64_t total_samples() const { return samples.load(std::memory_order_relaxed); }
    uint64_t evenly_counted_samples() const { return even_samples.load(std::memory_order_relaxed); }
    // What the pixel's own samples brought (without the even share).
    uint32_t pixel_samples(int32_t x, int32_t y) const {
        return inside(x, y) ? count_at(pixel_index(x, y)) : 0;
    }
    // What the camera subpaths' light of the pixel is divided by (without
    // the even share): the filter weights its samples and its neighbours'
    // gave it while the filter spreads them, else its own count.
    float pixel_weight(int32_t x, int32_t y) const {
        if (!inside(x, y)) return 0.0f;
        const size_t i = pixel_index(x, y);
        if (spreads()) return std::atomic_ref<float>(weights[i]).load(std::memory_order_relaxed);
        return static_cast<float>(count_at(i));
    }
    // The weights row after row (null without supersampling), for files.
    const float* pixel_weights() const { return weights.get(); }
    // A frame read back from a file: its count, of which `even` count
    // evenly, the pixels' own counts, row after row (null: all 0), and,
    // with supersampling, their weights (null: what the counts bring in
    // expectation under the filter radius, for files that kept no weights).
    // Only while nobody adds.
    void restore_counts(uint64_t total, uint64_t even, const uint32_t* pixel_counts,
                        const float* pixel_weights = nullptr);

    // The radius in stored pixels of the tent the light layers' colour is
    // spread with (the supersampling factor), or 0 when each sample's
    // colour stays in its pixel. Only while nobody adds: a radius that
    // begins to spread takes the counts as the weights the samples so far
    // gave (they stayed in their pixels).
    int32_t filter_radius() const { return radius.load(std::memory_order_relaxed); }
    void set_filter_radius(int32_t filter);

    // The key of the render that filled the frame: a resumed render goes on
    // with the same sequences.
    uint64_t render_key() const { return key.load(std::memory_order_relaxed); }
    void set_render_key(uint64_t render_key) { key.store(render_key, std::memory_order_relaxed); }

    // Display scale := pixel count / total samples, 0 before any sample; the
    // even share the readers add to every pixel's own count, the splat
    // layers' scale (output pixels / total samples), and, while some pixel
    // has no sample of its own, the nearest pixel that has for each one
    // (three passes over the pixels on that many threads, again after every
    // 64th of a pass). The readers below apply those of the last update;
    // two updates, or an update and a read, must not overlap. Workers may
    // add meanwhile.
    void update_scale(int32_t threads = 1);
    float display_scale() const { return scale; }

    // Averages of a pixel, each of its own samples (a light layer with its
    // splat layer's share), or of its stand-in's while it has none (at the
    // last update); a channel the frame lacks, or a frame without a sample,
    // reads black.
    color3_t get_color(FRAME_CHANNEL channel, int32_t x, int32_t y) const;
    // Adds get_color of every light layer the frame has over the stored
    // pixels x0..x1 - 1, y0..y1 - 1 (inside the frame) to sums[layer], rows
    // outer and columns inner, as adding them pixel by pixel does: each
    // pixel's weight and stand-in are found once for all its layers.
    void add_light_box(int32_t x0, int32_t x1, int32_t y0, int32_t y1, color3_t (&sums)[frame_light_layers]) const;
    color3_t get_aux_color(FRAME_CHANNEL channel, int32_t x, int32_t y) const;
    color3_t get_scalar(FRAME_CHANNEL channel, int32_t x, int32_t y) const;
    // The renderer's RGB of the light layers: layer 0 alone without flags,
    // else the flagged layers, each times its tint when tints are given.
    color3_t mix_light_layers(int32_t x, int32_t y, const bool* flags, const color3_t* tints) const;

private:
    bool inside(int32_t x, int32_t y) const {
        return static_cast<uint32_t>(x) < static_cast<uint32_t>(stored_width) &&
               static_cast<uint32_t>(y) < static_cast<uint32_t>(stored_height);
    }
    size_t pixel_index(int32_t x, int32_t y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(stored_width) + static_cast<size_t>(x);
    }
    // 1 / (own + even share), 0 without any.
    float inverse(float own) const {
        const float n = own + even_share;
        return n > 0 ? 1.0f / n : 0.0f;
    }
    uint32_t count_at(size_t i) const { return std::atomic_ref<uint32_t>(counts[i]).load(std::memory_order_relaxed); }
    bool spreads() const { return weights && filter_radius() > 0; }
    // The pixel whose samples stand in for (x, y), which has none with
    // `own` (its count or weight): the nearest that had one at the last
    // update. False, leaving x and y, when the pixel needs none or no pixel
    // had a sample.
    bool stand_in(float own, int32_t& x, int32_t& y) const;
    // Moves (x, y) to where the pixel's camera subpaths' light is read (a
    // stand-in while it has none) and returns one over that light's weight.
    // Inlined, as the develop asks for every pixel of every layer.
    [[gnu::always_inline]] float camera_source(int32_t& x, int32_t& y) const;
    // Channel c's light at pixel (x, y), its camera part read at (cx, cy)
    // and scaled by k, plus the splat layer's light where there is one.
    [[gnu::always_inline]] color3_t layer_color(const frame_channel_c& c, const frame_channel_c* splat, int32_t x,
                                                int32_t y, int32_t cx, int32_t cy, float k) const;
    // Finds each pixel's nearest sampled pixel; false when every pixel or
    // none has a sample of its own.
    bool update_stand_ins(int32_t threads);
    // The weights the counts bring in expectation under the filter.
    void estimate_weights(int32_t filter_radius);
    bool lay_out(FRAME_STORAGE storage, int64_t width, int64_t height, int32_t supersampling,
                 const channel_enables_t* enables, progress_c* making = nullptr);
    // Every channel, count and weight gone, the sizes 0.
    void drop_layout();

    FRAME_STORAGE storage_kind = FRAME_STORAGE_COMPACT;
    int32_t stored_width = 0;
    int32_t stored_height = 0;
    int32_t supersampling_factor = 0;
    // Every worker counts every sample here, while the fields around it are
    // read for every add: it keeps a cache line to itself.
    alignas(64) std::atomic<uint64_t> samples{0};
    std::atomic<uint64_t> even_samples{0};
    alignas(64) float scale = 0;
    float even_share = 0;
    float splat_scale = 0;
    // Set by a render's start while the program may develop or save the
    // frame on another thread.
    std::atomic<uint64_t> key{0};
    std::atomic<int32_t> radius{0};
    // Per stored pixel, row after row: the counts, and with supersampling
    // the filter weights the camera samples gave (added atomically).
    // Both are fresh zero pages (zeroed_array_c), so making or clearing a
    // frame writes nothing here.
    zeroed_array_c<uint32_t> counts;
    zeroed_array_c<float> weights;
    // While some pixel has no sample of its own: per stored pixel, row after
    // row, the nearest pixel that had one at the last update, as x | y << 16
    // (sides are at most 65536). Made by update_scale, read by the readers.
    std::unique_ptr<uint32_t[]> stand_ins;
    uint64_t stand_ins_total = 0;  // the total they were found at
    // Every pixel had a sample at an update: counts only grow until the
    // frame is cleared or restored, so none is needed again until then.
    bool every_pixel_sampled = false;
    std::unique_ptr<frame_channel_c> develop;
    std::unique_ptr<bloom_glare_c> post;
    std::array<std::unique_ptr<frame_channel_c>, FRAME_CHANNEL_COUNT> channels;
    std::array<std::unique_ptr<frame_channel_c>, frame_light_layers> splats;
};
