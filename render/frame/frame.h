#pragma once
// The frame buffer of a render: ten light layers and nine auxiliary channels
// of accumulated sums, the sample count that turns them into averages, and
// the packed develop buffer.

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

    // Hosts count every delivered sample, from any worker at once.
    uint64_t count_sample() { return samples.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint64_t total_samples() const { return samples.load(std::memory_order_relaxed); }
    // A frame read back from a file carries on from its own count.
    void set_total_samples(uint64_t count) { samples.store(count, std::memory_order_relaxed); }

    // Display scale := pixel count / total samples, 0 before any sample. The
    // readers below apply the scale of the last update.
    void update_scale();
    float display_scale() const { return scale; }

    // Averages of a pixel; a channel the frame lacks reads black.
    color3_t get_color(FRAME_CHANNEL channel, int32_t x, int32_t y) const;
    color3_t get_aux_color(FRAME_CHANNEL channel, int32_t x, int32_t y) const;
    color3_t get_scalar(FRAME_CHANNEL channel, int32_t x, int32_t y) const;
    // The renderer's RGB of the light layers: layer 0 alone without flags,
    // else the flagged layers, each times its tint when tints are given.
    color3_t mix_light_layers(int32_t x, int32_t y, const bool* flags, const color3_t* tints) const;

private:
    bool lay_out(FRAME_STORAGE storage, int64_t width, int64_t height, int32_t supersampling,
                 const channel_enables_t* enables);

    FRAME_STORAGE storage_kind = FRAME_STORAGE_COMPACT;
    int32_t stored_width = 0;
    int32_t stored_height = 0;
    int32_t supersampling_factor = 0;
    // Every worker counts every sample here, while the fields around it are
    // read for every add: it keeps a cache line to itself.
    alignas(64) std::atomic<uint64_t> samples{0};
    alignas(64) float scale = 0;
    std::unique_ptr<frame_channel_c> develop;
    std::unique_ptr<bloom_glare_c> post;
    std::array<std::unique_ptr<frame_channel_c>, FRAME_CHANNEL_COUNT> channels;
};
