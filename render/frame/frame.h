#pragma once
// The frame buffer of a render: ten light layers and nine auxiliary channels
// of accumulated sums, the sample count and filter weight of every pixel that
// turn them into that pixel's own averages, and the packed develop buffer.
//
// A render stopped anywhere within a pass leaves pixels with one sample more
// than others: each pixel is therefore divided by what it received itself.
// The other channels, which only the pixel's own samples reach, take its
// count. The light layers take the filter weight that the counts of the
// pixel and its neighbours bring it in expectation (their samples lie evenly
// over each pixel): the colour's filter spreads a sample over the neighbours
// within its radius, and light that paths bring from elsewhere is then
// divided by a figure without chance in it. Samples counted without a pixel
// (frames of older files, a thumbnail made of averages) count evenly: every
// pixel holds total / pixels of them.

#include "render/frame/frame_channel.h"
#include "render/frame/frame_format.h"
#include "render/material/color.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class bloom_glare_c;

class frame_c {
public:
    frame_c();
    virtual ~frame_c();
    frame_c(const frame_c&) = delete;
    frame_c& operator=(const frame_c&) = delete;

    // Lays the frame out afresh, all sums and the count at 0: each size raised
    // to a multiple of 4, then times the supersampling factor; the enabled
    // channels (channel 0 alone without a list) and the develop buffer.
    // False, leaving an empty frame, when the sizes cannot be stored.
    bool create(FRAME_STORAGE storage, int32_t width, int32_t height, int32_t supersampling,
                const channel_enables_t* enables);
    // The source's channel set, empty, at this size and supersampling 1.
    bool create_like(FRAME_STORAGE storage, int32_t width, int32_t height, const frame_c& source);
    // Whether create with these stored sizes would give exactly this layout.
    bool same_layout(FRAME_STORAGE storage, int32_t stored_width, int32_t stored_height, int32_t supersampling,
                     const channel_enables_t* enables) const;
    // Zeroes every channel and the sample count, not the develop buffer.
    void clear();

    FRAME_STORAGE storage() const { return storage_kind; }
    int32_t width() const { return stored_width; }
    int32_t height() const { return stored_height; }
    int32_t supersampling() const { return supersampling_factor; }
    frame_channel_c* channel(FRAME_CHANNEL channel) const { return channels[channel].get(); }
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
        if (inside(x, y)) counts[pixel_index(x, y)].fetch_add(1, std::memory_order_relaxed);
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
        return inside(x, y) ? counts[pixel_index(x, y)].load(std::memory_order_relaxed) : 0;
    }
    // The filter weight of the light layers as of the last update_scale.
    float pixel_weight(int32_t x, int32_t y) const { return inside(x, y) ? weights[pixel_index(x, y)] : 0.0f; }
    // A frame read back from a file: its count, of which `even` count
    // evenly, and the pixels' own counts, row after row (null: all 0). Only
    // while nobody adds.
    void restore_counts(uint64_t total, uint64_t even, const uint32_t* pixel_counts);

    // The radius in stored pixels of the tent the light layers' colour is
    // spread with (the supersampling factor), or 0 when each sample's
    // colour stays in its pixel. Only while nobody adds.
    int32_t filter_radius() const { return radius.load(std::memory_order_relaxed); }
    void set_filter_radius(int32_t filter) { radius.store(filter, std::memory_order_relaxed); }

    // The key of the render that filled the frame: a resumed render goes on
    // with the same sequences.
    uint64_t render_key() const { return key.load(std::memory_order_relaxed); }
    void set_render_key(uint64_t render_key) { key.store(render_key, std::memory_order_relaxed); }

    // Display scale := pixel count / total samples, 0 before any sample; the
    // even share the readers add to every pixel's own count, and the light
    // layers' weights. The readers below apply those of the last update;
    // two updates, or an update and a read, must not overlap.
    void update_scale();
    float display_scale() const { return scale; }

    // Averages of a pixel, each of its own samples; a channel the frame
    // lacks, or a pixel without a sample, reads black.
    color3_t get_color(FRAME_CHANNEL channel, int32_t x, int32_t y) const;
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
    void update_weights(int32_t filter_radius);
    bool lay_out(FRAME_STORAGE storage, int64_t width, int64_t height, int32_t supersampling,
                 const channel_enables_t* enables);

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
    // Set by a render's start while the program may develop or save the
    // frame on another thread.
    std::atomic<uint64_t> key{0};
    std::atomic<int32_t> radius{0};
    // Per stored pixel, row after row: the counts, and the weights that
    // update_scale derives from them.
    std::unique_ptr<std::atomic<uint32_t>[]> counts;
    std::unique_ptr<float[]> weights;
    // The total and radius the weights were last derived at.
    static constexpr uint64_t no_weights = UINT64_MAX;
    uint64_t weighed_samples = no_weights;
    int32_t weighed_radius = 0;
    std::unique_ptr<frame_channel_c> develop;
    std::unique_ptr<bloom_glare_c> post;
    std::array<std::unique_ptr<frame_channel_c>, FRAME_CHANNEL_COUNT> channels;
};
