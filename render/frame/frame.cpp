#include "render/frame/frame.h"

#include "render/frame/bloom_glare.h"
#include "render/frame/stand_ins.h"

#include "foundation/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

frame_c::frame_c() = default;
frame_c::~frame_c() = default;

// Made on first use; later calls return the same object.
bloom_glare_c& frame_c::bloom_glare() {
    if (!post) post = std::make_unique<bloom_glare_c>();
    return *post;
}

namespace {

// Far above any resolution; keeps coordinates and row sizes well inside 32 bits.
constexpr int64_t max_stored_side = 65536;

// Rounds a positive size up to a multiple of 4, so 5 gives 8 and 8 stays 8; zero or a negative
// size gives 0.
int64_t raise_to_4(int64_t size) { return size > 0 ? (size + 3) & ~int64_t{3} : 0; }

// With no enables given, only layer 0 is on.
bool enabled(const channel_enables_t* enables, int channel) {
    return enables ? enables->channel[channel] != 0 : channel == FRAME_CHANNEL_LAYER0;
}

}  // namespace

bool frame_c::create(FRAME_STORAGE storage, int32_t width, int32_t height, int32_t supersampling,
                     const channel_enables_t* enables, progress_c* making) {
    return lay_out(storage, width, height, supersampling, enables, making);
}

// Enables exactly the channels the source has, at supersampling 1 and with no progress reporting.
bool frame_c::create_like(FRAME_STORAGE storage, int32_t width, int32_t height, const frame_c& source) {
    channel_enables_t enables{};
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c) enables.channel[c] = source.channels[c] != nullptr;
    return lay_out(storage, width, height, 1, &enables);
}

// Frees every buffer. The zero stored size that follows also makes later pixel counts 0.
void frame_c::drop_layout() {
    develop.reset();
    for (auto& c : channels) c.reset();
    for (auto& c : splats) c.reset();
    counts = {};
    weights = {};
    stand_ins.reset();
    stored_width = stored_height = 0;
}

// Resets all totals and scales before sizing. When a side exceeds max_stored_side (say width 40000
// at s = 2, stored 80000), the stored size becomes 0 × 0. The buffers are then made empty and
// false is returned.
bool frame_c::lay_out(FRAME_STORAGE storage, int64_t width, int64_t height, int32_t supersampling,
                      const channel_enables_t* enables, progress_c* making) {
    drop_layout();
    every_pixel_sampled = false;
    samples.store(0, std::memory_order_relaxed);
    even_samples.store(0, std::memory_order_relaxed);
    scale = 0;
    even_share = 0;
    splat_scale = 0;
    key.store(0, std::memory_order_relaxed);
    radius.store(0, std::memory_order_relaxed);
    // Any storage other than full is kept as compact.
    storage_kind = storage == FRAME_STORAGE_FULL ? FRAME_STORAGE_FULL : FRAME_STORAGE_COMPACT;
    supersampling_factor = supersampling;

    const int64_t w = raise_to_4(width) * supersampling;
    const int64_t h = raise_to_4(height) * supersampling;
    const bool fits = supersampling > 0 && w <= max_stored_side && h <= max_stored_side;
    stored_width = fits ? static_cast<int32_t>(w) : 0;
    stored_height = fits ? static_cast<int32_t>(h) : 0;
    const auto pixels = static_cast<size_t>(stored_width) * static_cast<size_t>(stored_height);
    const auto output_pixels = static_cast<int64_t>(splat_width()) * splat_height();

    // The pieces in the order they are made, with their bytes a pixel
    // (per output pixel for the splat layers).
    std::array<int32_t, FRAME_CHANNEL_COUNT> bytes{};
    // Every layout pays for the develop buffer (6 bytes) and counts (4), plus weights (4) when
    // supersampled. An 8 × 8 stored frame at s = 2 starts at 64 × 14 = 896.
    int64_t whole = int64_t(pixels) * (6 + 4 + (supersampling > 1 ? 4 : 0));
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c) {
        if (!enabled(enables, c)) continue;
        bytes[size_t(c)] = frame_channel_bytes_per_pixel(static_cast<FRAME_CHANNEL>(c), storage_kind);
        whole += int64_t(pixels) * bytes[size_t(c)];
        // Light layers also get a splat buffer at output size.
        if (c < frame_light_layers) whole += output_pixels * bytes[size_t(c)];
    }
    // The progress total equals the sum of every piece reported below.
    if (making) making->begin(whole);
    // Between the pieces the making may be given up.
    const auto made = [&](int64_t piece) {
        if (!making) return true;
        making->add(piece);
        if (!making->cancelled()) return true;
        drop_layout();
        return false;
    };

    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c) {
        if (!bytes[size_t(c)]) continue;
        channels[c] = std::make_unique<frame_channel_c>(*this, bytes[size_t(c)]);
        if (!made(int64_t(pixels) * bytes[size_t(c)])) return false;
        if (c < frame_light_layers) {
            splats[size_t(c)] = std::make_unique<frame_channel_c>(splat_width(), splat_height(), bytes[size_t(c)]);
            if (!made(output_pixels * bytes[size_t(c)])) return false;
        }
    }
    develop = std::make_unique<frame_channel_c>(*this, 6);
    if (!made(int64_t(pixels) * 6)) return false;
    // Counts start at zero.
    counts = zeroed_array_c<uint32_t>(pixels);
    if (!made(int64_t(pixels) * 4)) return false;
    if (supersampling > 1) {
        weights = zeroed_array_c<float>(pixels);
        if (!made(int64_t(pixels) * 4)) return false;
    }
    return fits;
}

bool frame_c::same_layout(FRAME_STORAGE storage, int32_t width, int32_t height, int32_t supersampling,
                          const channel_enables_t* enables) const {
    if (storage != storage_kind || width != stored_width || height != stored_height ||
        supersampling != supersampling_factor)
        return false;
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c)
        if (enabled(enables, c) != (channels[c] != nullptr)) return false;
    return true;
}

void frame_c::clear() {
    for (auto& c : channels)
        if (c) c->clear();
    for (auto& c : splats)
        if (c) c->clear();
    restore_counts(0, 0, nullptr);
}

void frame_c::restore_counts(uint64_t total, uint64_t even, const uint32_t* pixel_counts, const float* pixel_weights) {
    const auto pixels = static_cast<size_t>(stored_width) * static_cast<size_t>(stored_height);
    if (pixel_counts)
        std::copy(pixel_counts, pixel_counts + pixels, counts.get());
    else
        counts.zero();
    samples.store(total, std::memory_order_relaxed);
    even_samples.store(even, std::memory_order_relaxed);
    stand_ins.reset();
    every_pixel_sampled = false;
    if (!weights) return;
    if (pixel_weights)
        std::copy(pixel_weights, pixel_weights + pixels, weights.get());
    else if (pixel_counts)
        estimate_weights(filter_radius());
    else
        weights.zero();  // what no counts bring under any filter
}

// Only a change from no radius (0 or less) to a positive one reseeds the weights, with each
// pixel's raw count.
void frame_c::set_filter_radius(int32_t filter) {
    const int32_t before = radius.exchange(filter, std::memory_order_relaxed);
    if (before > 0 || filter <= 0 || !weights) return;
    const auto pixels = static_cast<size_t>(stored_width) * static_cast<size_t>(stored_height);
    for (size_t i = 0; i < pixels; ++i) weights[i] = static_cast<float>(count_at(i));
}

// scale is stored pixels over total samples, so 100 pixels and 400 samples give 0.25; splat_scale
// does the same over output pixels. With no samples both are 0.
void frame_c::update_scale(int32_t threads) {
    const uint64_t total = samples.load(std::memory_order_acquire);
    const double pixels = static_cast<double>(stored_width) * stored_height;
    const double output = static_cast<double>(splat_width()) * splat_height();
    scale = total ? static_cast<float>(pixels / static_cast<double>(total)) : 0.0f;
    splat_scale = total ? static_cast<float>(output / static_cast<double>(total)) : 0.0f;
    even_share = pixels > 0 ? static_cast<float>(static_cast<double>(evenly_counted_samples()) / pixels) : 0.0f;
    // An even share gives every pixel samples of its own.
    if (!total || even_share > 0 || every_pixel_sampled) {
        stand_ins.reset();
        return;
    }
    // The last search's stand-ins hold (each keeps its samples, and a pixel
    // that has one since shows its own) until the frame has taken a
    // sixty-fourth of a pass more: a reader that updates at every frame
    // (the ray-traced viewport) searches at most 64 times in a pass.
    const uint64_t step = std::max<uint64_t>(uint64_t(stored_width) * uint64_t(stored_height) / 64, 1);
    if (stand_ins && total - stand_ins_total < step) return;
    // A failed or pointless search drops the table, so no pixel borrows.
    if (update_stand_ins(threads))
        stand_ins_total = total;
    else
        stand_ins.reset();
}

// The table is allocated once and refilled in place. It counts as useful only when some, but not
// all, pixels have samples. Once all do, every_pixel_sampled stops further searches until counts
// are reset.
bool frame_c::update_stand_ins(int32_t threads) {
    const size_t pixels = size_t(stored_width) * size_t(stored_height);
    if (!stand_ins) {
        stand_ins.reset(new (std::nothrow) uint32_t[pixels]);
        if (!stand_ins) return false;  // such pixels then show only their light subpaths' part
    }
    // Counts only grow while workers add: a pixel seen with a sample keeps
    // it, so every stand-in has one whenever it is read.
    const size_t counted = find_stand_ins(counts.get(), stored_width, stored_height, stand_ins.get(), threads);
    if (counted == pixels) every_pixel_sampled = true;
    return counted > 0 && counted < pixels;
}

// Borrowing happens only for a pixel inside the frame with no weight and no even share. Each entry
// packs x in the low 16 bits and y above, so 0x00030005 moves the read to (5, 3). max_stored_side
// keeps coordinates within 16 bits.
bool frame_c::stand_in(float own, int32_t& x, int32_t& y) const {
    if (own + even_share > 0 || !stand_ins || !inside(x, y)) return false;
    const uint32_t p = stand_ins[pixel_index(x, y)];
    x = static_cast<int32_t>(p & 0xffff);
    y = static_cast<int32_t>(p >> 16);
    return true;
}

// With no radius, weights are the raw counts. Otherwise each pixel's count is spread over its
// neighbours by the tent, giving the sample mass each pixel receives.
void frame_c::estimate_weights(int32_t r) {
    const int32_t w = stored_width, h = stored_height;
    const size_t pixels = size_t(w) * size_t(h);
    if (r <= 0) {
        for (size_t i = 0; i < pixels; ++i) weights[i] = static_cast<float>(count_at(i));
        return;
    }
    // share[r + j]: the part of the tent (radius r, centred on a position
    // spread evenly over a pixel) that falls on the pixel j columns away,
    // per axis; the two axes multiply.
    std::vector<double> share(size_t(2 * r + 1), 0.0);
    // Numerical integration over 4096 sub-positions; the shares sum to 1. For r = 1 they come to
    // 0.125, 0.75, 0.125.
    constexpr int32_t steps = 4096;
    for (int32_t j = -r; j <= r; ++j)
        for (int32_t k = 0; k < steps; ++k) {
            const double u = (k + 0.5) / steps;
            share[size_t(j + r)] += std::max(0.0, r - std::fabs(j + 0.5 - u)) / (double(r) * r * steps);
        }
    // A share beyond an edge goes to its mirror image inside, as the
    // filter folds there.
    const auto fold = [](int32_t i, int32_t size) { return i < 0 ? -1 - i : i >= size ? 2 * size - 1 - i : i; };
    // Along the rows, then down the columns: the tent is separable.
    std::vector<double> across(pixels, 0.0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double n = count_at(pixel_index(x, y));
            if (n == 0) continue;
            for (int32_t j = -r; j <= r; ++j) across[pixel_index(fold(x + j, w), y)] += n * share[size_t(j + r)];
        }
    // One column at a time, reused, so the vertical pass needs only a column of scratch besides
    // across.
    std::vector<double> column(static_cast<size_t>(h));
    for (int32_t x = 0; x < w; ++x) {
        std::fill(column.begin(), column.end(), 0.0);
        for (int32_t y = 0; y < h; ++y) {
            const double n = across[pixel_index(x, y)];
            if (n == 0) continue;
            for (int32_t j = -r; j <= r; ++j) column[size_t(fold(y + j, h))] += n * share[size_t(j + r)];
        }
        for (int32_t y = 0; y < h; ++y) weights[pixel_index(x, y)] = static_cast<float>(column[size_t(y)]);
    }
}

inline float frame_c::camera_source(int32_t& x, int32_t& y) const {
    float own = pixel_weight(x, y);
    if (stand_in(own, x, y)) own = pixel_weight(x, y);
    return inverse(own);
}

// The camera part is read at the source (cx, cy) and scaled by k. The splat is read at the
// original pixel's output position, so x = 5 at s = 2 reads splat column 2, and it is scaled by
// splat_scale.
inline color3_t frame_c::layer_color(const frame_channel_c& c, const frame_channel_c* splat, int32_t x, int32_t y,
                              int32_t cx, int32_t cy, float k) const {
    color3_t color = c.get(cx, cy);
    for (int i = 0; i < 3; ++i) color[i] *= k;
    if (splat) {
        const color3_t light = splat->get(x / supersampling_factor, y / supersampling_factor);
        for (int i = 0; i < 3; ++i) color[i] += light[i] * splat_scale;
    }
    return color;
}

// A missing channel reads as black. Splatted light is added only for a pixel inside the frame.
color3_t frame_c::get_color(FRAME_CHANNEL channel, int32_t x, int32_t y) const {
    const frame_channel_c* c = channels[channel].get();
    if (!c) return {0, 0, 0};
    int32_t cx = x, cy = y;
    const float k = camera_source(cx, cy);
    return layer_color(*c, inside(x, y) ? splat_channel(channel) : nullptr, x, y, cx, cy, k);
}

// Adds, without resetting, each light layer's colours over the half-open box [x0, x1) × [y0, y1)
// into sums; absent layers add nothing.
void frame_c::add_light_box(int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                            color3_t (&sums)[frame_light_layers]) const {
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            // Each pixel's source and weight found once for all its layers.
            int32_t cx = x, cy = y;
            const float k = camera_source(cx, cy);
            for (int32_t layer = 0; layer < frame_light_layers; ++layer) {
                const frame_channel_c* c = channels[size_t(layer)].get();
                if (!c) continue;
                const color3_t color = layer_color(*c, splats[size_t(layer)].get(), x, y, cx, cy, k);
                for (int i = 0; i < 3; ++i) sums[layer][i] += color[i];
            }
        }
}

// Uses sample counts rather than filter weights and adds no splatted light.
color3_t frame_c::get_aux_color(FRAME_CHANNEL channel, int32_t x, int32_t y) const {
    const frame_channel_c* c = channels[channel].get();
    if (!c) return {0, 0, 0};
    int32_t cx = x, cy = y;
    auto own = static_cast<float>(pixel_samples(x, y));
    if (stand_in(own, cx, cy)) own = static_cast<float>(pixel_samples(cx, cy));
    color3_t color = c->get(cx, cy);
    const float k = inverse(own);
    for (int i = 0; i < 3; ++i) color[i] *= k;
    return color;
}

// The one scalar is repeated in all three components.
color3_t frame_c::get_scalar(FRAME_CHANNEL channel, int32_t x, int32_t y) const {
    const frame_channel_c* c = channels[channel].get();
    if (!c) return {0, 0, 0};
    int32_t cx = x, cy = y;
    auto own = static_cast<float>(pixel_samples(x, y));
    if (stand_in(own, cx, cy)) own = static_cast<float>(pixel_samples(cx, cy));
    const float v = c->get_scalar(cx, cy) * inverse(own);
    return {v, v, v};
}

// Without flags only layer 0 is taken. Flags pick layers and tints scale them per component. The
// summed colour then goes through xyz_to_rgb.
color3_t frame_c::mix_light_layers(int32_t x, int32_t y, const bool* flags, const color3_t* tints) const {
    color3_t sum{0, 0, 0};
    const int32_t layers = flags ? frame_light_layers : 1;
    for (int32_t layer = 0; layer < layers; ++layer) {
        if (flags && !flags[layer]) continue;
        const color3_t color = get_color(static_cast<FRAME_CHANNEL>(layer), x, y);
        for (int i = 0; i < 3; ++i) sum[i] += tints ? color[i] * tints[layer][i] : color[i];
    }
    color3_t rgb;
    xyz_to_rgb(rgb, sum);
    return rgb;
}
