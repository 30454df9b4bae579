#include "app/dsi.h"

#include "render/frame/frame.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Channel rows go out as the machine holds its floats.
static_assert(std::endian::native == std::endian::little, "the file is little-endian");

constexpr char signature[] = "Double-precision Synthetic Image - LUMIVEXON by: Velnor Quask Drembt";
static_assert(sizeof signature == 69, "68 characters and the NUL");
constexpr int32_t dsi_version = 256;

// Header field offsets.
constexpr int at_version = 69;
constexpr int at_storage = 73;
constexpr int at_width = 74;
constexpr int at_height = 78;
constexpr int at_supersampling = 82;
constexpr int at_samples = 86;
constexpr int at_offsets = 94;
static_assert(at_offsets + 8 * FRAME_CHANNEL_COUNT == dsi_header_size);

// The pixels' trailer after the channels.
constexpr char trailer_tag[8] = {'L', 'V', 'X', 'P', 'I', 'X', 'E', 'L'};
constexpr int32_t trailer_version = 1;
constexpr int trailer_at_version = 8;
constexpr int trailer_at_key = 12;
constexpr int trailer_at_render_ms = 20;
constexpr int trailer_at_even = 28;
constexpr int trailer_at_width = 36;
constexpr int trailer_at_height = 40;
constexpr int trailer_at_radius = 44;
constexpr int trailer_fixed_size = 48;
// Per stored pixel: its count.
constexpr int64_t trailer_pixel_bytes = 4;

// The light subpaths' part after the pixels' trailer.
constexpr char light_tag[8] = {'L', 'V', 'X', 'L', 'I', 'G', 'H', 'T'};
constexpr int32_t light_version = 1;
constexpr int light_at_version = 8;
constexpr int light_at_width = 12;
constexpr int light_at_height = 16;
constexpr int light_at_layers = 20;
constexpr int light_at_weights = 24;
constexpr int light_fixed_size = 28;

uint64_t get_le(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

void put_le(uint8_t* p, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

int32_t get_i32(const uint8_t* p) { return static_cast<int32_t>(static_cast<uint32_t>(get_le(p, 4))); }

// Keeps 19 channels of 12 bytes a pixel, the header, the trailer and the
// light subpaths' part (weights, and ten layers at most a pixel each) inside
// 64 bits.
constexpr int64_t max_pixels = (INT64_MAX - dsi_header_size - trailer_fixed_size - light_fixed_size) /
                               (FRAME_CHANNEL_COUNT * 12 + trailer_pixel_bytes + 4 + frame_light_layers * 12);

// The shapes a render or the placeholder frame can have; anything else in
// a header is damage, and would otherwise divide by zero or overflow sizes.
bool sound_shape(int64_t width, int64_t height, int64_t supersampling) {
    if (supersampling < 1 || supersampling > 3 || width <= 0 || height <= 0) return false;
    if (width % (4 * supersampling) != 0 || height % (4 * supersampling) != 0) return false;
    return width * height <= max_pixels;  // each below 2^31: no overflow
}

// Fills the offsets of the present channels packed from the header on, 0
// for the others; returns the end of the last channel. Needs a sound shape.
int64_t packed_offsets(FRAME_STORAGE storage, int64_t width, int64_t height, const bool* present, int64_t* offsets) {
    int64_t running = dsi_header_size;
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c) {
        offsets[c] = 0;
        if (!present[c]) continue;
        offsets[c] = running;
        running += width * height * frame_channel_bytes_per_pixel(static_cast<FRAME_CHANNEL>(c), storage);
    }
    return running;
}

int64_t file_size(std::FILE* file) {
    const int64_t here = ftello64(file);
    if (here < 0 || fseeko64(file, 0, SEEK_END) != 0) return -1;
    const int64_t size = ftello64(file);
    return fseeko64(file, here, SEEK_SET) == 0 ? size : -1;
}

// The counts as one snapshot: the header's total must be what the trailer
// adds up to. (A host that writes while workers run holds them between
// samples meanwhile, so light and counts agree.)
struct counts_snapshot_t {
    uint64_t even = 0;
    uint64_t total = 0;
    std::vector<uint32_t> pixels;  // row after row
};

counts_snapshot_t take_counts(const frame_c& frame) {
    counts_snapshot_t snapshot;
    snapshot.even = frame.evenly_counted_samples();
    snapshot.total = snapshot.even;
    snapshot.pixels.reserve(size_t(frame.width()) * size_t(frame.height()));
    for (int32_t y = 0; y < frame.height(); ++y)
        for (int32_t x = 0; x < frame.width(); ++x) {
            snapshot.pixels.push_back(frame.pixel_samples(x, y));
            snapshot.total += snapshot.pixels.back();
        }
    return snapshot;
}

bool write_trailer(const frame_c& frame, const counts_snapshot_t& counts, int64_t render_ms, std::FILE* file) {
    uint8_t fixed[trailer_fixed_size] = {};
    std::memcpy(fixed, trailer_tag, sizeof trailer_tag);
    put_le(fixed + trailer_at_version, trailer_version, 4);
    put_le(fixed + trailer_at_key, frame.render_key(), 8);
    put_le(fixed + trailer_at_render_ms, static_cast<uint64_t>(render_ms < 0 ? 0 : render_ms), 8);
    put_le(fixed + trailer_at_even, counts.even, 8);
    put_le(fixed + trailer_at_width, static_cast<uint32_t>(frame.width()), 4);
    put_le(fixed + trailer_at_height, static_cast<uint32_t>(frame.height()), 4);
    put_le(fixed + trailer_at_radius, static_cast<uint32_t>(frame.filter_radius()), 4);
    if (std::fwrite(fixed, 1, sizeof fixed, file) != sizeof fixed) return false;
    // Little-endian, as the machine holds them.
    return std::fwrite(counts.pixels.data(), trailer_pixel_bytes, counts.pixels.size(), file) == counts.pixels.size();
}

// The light layers that have a light subpaths' part, one bit each.
uint32_t light_layers_of(const frame_c& frame) {
    uint32_t layers = 0;
    for (int32_t c = 0; c < frame_light_layers; ++c)
        if (frame.splat_channel(static_cast<FRAME_CHANNEL>(c))) layers |= 1u << c;
    return layers;
}

// A light layer as older readers take it: the camera subpaths' sums with the
// light subpaths' part spread evenly over each output pixel's stored pixels.
// Rows go out in bands of whole output rows and whole compact blocks.
bool write_layer_rows(const frame_c& frame, FRAME_CHANNEL layer, std::FILE* file) {
    const frame_channel_c& camera = *frame.channel(layer);
    const frame_channel_c& splat = *frame.splat_channel(layer);
    const int32_t s = frame.supersampling();
    const float share = 1.0f / float(s * s);
    frame_channel_c band(frame.width(), 2 * s, camera.bytes_per_pixel());
    for (int32_t y0 = 0; y0 < frame.height(); y0 += band.height()) {
        band.copy_rows(camera, y0);
        for (int32_t r = 0; r < band.height(); ++r)
            for (int32_t x = 0; x < frame.width(); ++x) {
                color3_t c = splat.get(x / s, (y0 + r) / s);
                for (float& v : c.v) v *= share;
                band.add(x, r, c);
            }
        if (!band.write_rows(file)) return false;
    }
    return true;
}

bool write_light_part(const frame_c& frame, std::FILE* file) {
    uint8_t fixed[light_fixed_size] = {};
    std::memcpy(fixed, light_tag, sizeof light_tag);
    put_le(fixed + light_at_version, light_version, 4);
    put_le(fixed + light_at_width, static_cast<uint32_t>(frame.splat_width()), 4);
    put_le(fixed + light_at_height, static_cast<uint32_t>(frame.splat_height()), 4);
    put_le(fixed + light_at_layers, light_layers_of(frame), 4);
    put_le(fixed + light_at_weights, frame.keeps_weights() ? 1 : 0, 4);
    if (std::fwrite(fixed, 1, sizeof fixed, file) != sizeof fixed) return false;
    if (const float* weights = frame.pixel_weights()) {
        // Little-endian floats, as the machine holds them.
        const size_t pixels = size_t(frame.width()) * size_t(frame.height());
        if (std::fwrite(weights, sizeof(float), pixels, file) != pixels) return false;
    }
    for (int32_t c = 0; c < frame_light_layers; ++c)
        if (const frame_channel_c* splat = frame.splat_channel(static_cast<FRAME_CHANNEL>(c)))
            if (!splat->write_rows(file)) return false;
    return true;
}

bool write_all(const frame_c& frame, int64_t render_ms, std::FILE* file) {
    uint8_t header[dsi_header_size] = {};
    std::memcpy(header, signature, sizeof signature);
    put_le(header + at_version, dsi_version, 4);
    header[at_storage] = frame.storage() == FRAME_STORAGE_FULL ? 0 : 1;
    put_le(header + at_width, static_cast<uint32_t>(frame.width()), 4);
    put_le(header + at_height, static_cast<uint32_t>(frame.height()), 4);
    put_le(header + at_supersampling, static_cast<uint32_t>(frame.supersampling()), 4);
    const counts_snapshot_t counts = take_counts(frame);
    put_le(header + at_samples, counts.total, 8);

    bool present[FRAME_CHANNEL_COUNT];
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c) present[c] = frame.channel(static_cast<FRAME_CHANNEL>(c)) != nullptr;
    int64_t offsets[FRAME_CHANNEL_COUNT];
    packed_offsets(frame.storage(), frame.width(), frame.height(), present, offsets);
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c)
        put_le(header + at_offsets + 8 * c, static_cast<uint64_t>(offsets[c]), 8);

    if (std::fwrite(header, 1, sizeof header, file) != sizeof header) return false;
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c) {
        if (!present[c]) continue;
        const auto channel = static_cast<FRAME_CHANNEL>(c);
        const bool written = frame.splat_channel(channel) ? write_layer_rows(frame, channel, file)
                                                          : frame.channel(channel)->write_rows(file);
        if (!written) return false;
    }
    return write_trailer(frame, counts, render_ms, file) && write_light_part(frame, file) && std::fflush(file) == 0 &&
           !std::ferror(file);
}

bool fail(dsi_read_info_t& info, str_c why) {
    info.error = std::move(why);
    return false;
}

// What the pixels' trailer holds; without one every sample counts evenly.
struct pixel_trailer_t {
    bool present = false;
    uint64_t key = 0;
    uint64_t even = 0;
    int32_t radius = 0;
    std::vector<uint32_t> counts;  // row after row
    int64_t end = 0;               // the file position after it
};

// The trailer from the file's position `at` (the end of the channels) to the
// end of the file, `size`; every field is checked against the header's
// frame before it sizes or fills anything.
bool read_trailer(const frame_c& frame, uint64_t samples, int64_t at, int64_t size, std::FILE* file,
                  pixel_trailer_t& trailer, dsi_read_info_t& info) {
    // An older writer's file ends with the channels; bytes after them that
    // do not begin like the trailer (a cut one too) are no part of the
    // frame, as they never were.
    if (size == at) return true;
    uint8_t fixed[trailer_fixed_size] = {};
    const size_t present = static_cast<size_t>(std::min<int64_t>(size - at, trailer_fixed_size));
    if (std::fread(fixed, 1, present, file) != present) return fail(info, str_c("its pixel counts cannot be read"));
    if (std::memcmp(fixed, trailer_tag, std::min(present, sizeof trailer_tag)) != 0) return true;
    if (present < trailer_fixed_size) return fail(info, str_c("the file ends within its pixel counts"));
    const int32_t version = get_i32(fixed + trailer_at_version);
    if (version != trailer_version)
        return fail(info, str_c("its pixel counts have version %d, which this program does not read", version));
    const auto render_ms = static_cast<int64_t>(get_le(fixed + trailer_at_render_ms, 8));
    const int32_t width = get_i32(fixed + trailer_at_width);
    const int32_t height = get_i32(fixed + trailer_at_height);
    trailer.key = get_le(fixed + trailer_at_key, 8);
    trailer.even = get_le(fixed + trailer_at_even, 8);
    trailer.radius = get_i32(fixed + trailer_at_radius);
    if (width != frame.width() || height != frame.height())
        return fail(info, str_c("its pixel counts are for %d x %d pixels, its channels for %d x %d", width, height,
                                frame.width(), frame.height()));
    // The header's sizes are sound, so this stays far inside 64 bits.
    const int64_t pixels = int64_t{width} * height;
    trailer.end = at + trailer_fixed_size + pixels * trailer_pixel_bytes;
    if (size < trailer.end) return fail(info, str_c("the file ends within its pixel counts"));
    if (render_ms < 0) return fail(info, str_c("its render time is damaged"));
    if (trailer.radius != 0 && trailer.radius != frame.supersampling())
        return fail(info, str_c("its filter radius %d is damaged", trailer.radius));

    trailer.counts.resize(static_cast<size_t>(pixels));
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    uint64_t counted = trailer.even;
    bool counts_sound = trailer.even <= samples;
    for (int64_t y = 0; y < height; ++y) {
        if (std::fread(row.data(), 1, row.size(), file) != row.size())
            return fail(info, str_c("the file ends within its pixel counts"));
        for (int64_t x = 0; x < width; ++x) {
            const auto v = static_cast<uint32_t>(get_le(row.data() + x * 4, 4));
            trailer.counts[static_cast<size_t>(y * width + x)] = v;
            // Summed only while within the total: no overflow.
            counts_sound = counts_sound && v <= samples - counted;
            if (counts_sound) counted += v;
        }
    }
    if (!counts_sound || counted != samples)
        return fail(info, str_c("its pixel counts do not add up to its %llu samples",
                                static_cast<unsigned long long>(samples)));
    trailer.present = true;
    info.render_ms = render_ms;
    return true;
}

// The light subpaths' part from the end of the pixels' trailer on: the
// weights (with supersampling) into `weights`, each splat layer into the
// frame, whose light layers then keep the camera subpaths' sums alone.
// False with the reason for a damaged part. Bytes after the trailer that do
// not begin with its tag are no part of the frame (older writers' files).
bool read_light_part(frame_c& frame, const pixel_trailer_t& trailer, int64_t size, std::FILE* file,
                     std::vector<float>& weights, dsi_read_info_t& info) {
    const int64_t at = trailer.end;
    if (size == at) return true;
    uint8_t fixed[light_fixed_size] = {};
    const size_t present = static_cast<size_t>(std::min<int64_t>(size - at, light_fixed_size));
    if (std::fread(fixed, 1, present, file) != present)
        return fail(info, str_c("its light subpaths' part cannot be read"));
    if (std::memcmp(fixed, light_tag, std::min(present, sizeof light_tag)) != 0) return true;
    if (present < light_fixed_size) return fail(info, str_c("the file ends within its light subpaths' part"));
    const int32_t version = get_i32(fixed + light_at_version);
    if (version != light_version)
        return fail(info,
                    str_c("its light subpaths' part has version %d, which this program does not read", version));
    const int32_t width = get_i32(fixed + light_at_width);
    const int32_t height = get_i32(fixed + light_at_height);
    const auto layers = static_cast<uint32_t>(get_le(fixed + light_at_layers, 4));
    const int32_t with_weights = get_i32(fixed + light_at_weights);
    if (width != frame.splat_width() || height != frame.splat_height())
        return fail(info, str_c("its light subpaths' part is for %d x %d pixels, its output for %d x %d", width,
                                height, frame.splat_width(), frame.splat_height()));
    if (layers != light_layers_of(frame))
        return fail(info, str_c("its light subpaths' part has the layers 0x%x, its channels 0x%x", layers,
                                light_layers_of(frame)));
    if (with_weights != (frame.keeps_weights() ? 1 : 0))
        return fail(info, str_c("its pixel weights are %s, at supersampling %d", with_weights ? "present" : "missing",
                                frame.supersampling()));
    // Sound sizes and a bounded layer count: far inside 64 bits.
    const int64_t pixels = int64_t{frame.width()} * frame.height();
    int64_t expected = at + light_fixed_size + (with_weights ? pixels * 4 : 0);
    for (int32_t c = 0; c < frame_light_layers; ++c)
        if (const frame_channel_c* splat = frame.splat_channel(static_cast<FRAME_CHANNEL>(c)))
            expected += static_cast<int64_t>(splat->byte_size());
    if (size < expected) return fail(info, str_c("the file ends within its light subpaths' part"));

    if (with_weights) {
        weights.resize(static_cast<size_t>(pixels));
        if (std::fread(weights.data(), sizeof(float), weights.size(), file) != weights.size())
            return fail(info, str_c("the file ends within its light subpaths' part"));
        // Every weight a sample gives is at most 1 in all, and its own pixel
        // gets some: more weight than samples, or a counted pixel without
        // weight, is damage.
        double sum = 0;
        bool sound = true;
        for (size_t i = 0; i < weights.size() && sound; ++i) {
            const float w = weights[i];
            sound = std::isfinite(w) && w >= 0 &&
                    (trailer.radius == 0 || trailer.counts[i] == 0 || w > 0);
            sum += w;
        }
        uint64_t own = 0;
        for (const uint32_t n : trailer.counts) own += n;
        if (!sound || sum > double(own) * (1 + 1e-3) + 1e-3)
            return fail(info, str_c("its pixel weights do not match its pixel counts"));
    }
    const int32_t s = frame.supersampling();
    const float share = 1.0f / float(s * s);
    for (int32_t c = 0; c < frame_light_layers; ++c) {
        const auto layer = static_cast<FRAME_CHANNEL>(c);
        frame_channel_c* splat = frame.splat_channel(layer);
        if (!splat) continue;
        if (!splat->read_rows(file)) return fail(info, str_c("the file ends within its light subpaths' part"));
        if (!splat->finite()) return fail(info, str_c("its light subpaths' part of layer %d is damaged", c));
        // The channel holds both parts, as older readers take it.
        frame_channel_c& camera = *frame.channel(layer);
        for (int32_t y = 0; y < frame.height(); ++y)
            for (int32_t x = 0; x < frame.width(); ++x) {
                color3_t light = splat->get(x / s, y / s);
                for (float& v : light.v) v *= -share;
                camera.add(x, y, light);
            }
    }
    return true;
}

bool read_all(frame_c& frame, std::FILE* file, dsi_read_info_t& info) {
    uint8_t header[dsi_header_size] = {};
    if (std::fread(header, 1, sizeof header, file) != sizeof header)
        return fail(info, str_c("the file ends within its header"));
    if (std::memcmp(header, signature, sizeof signature) != 0) return fail(info, str_c("it is not a frame-buffer file"));
    // The version is not examined: every file so far says 256.
    const FRAME_STORAGE storage = header[at_storage] == 0 ? FRAME_STORAGE_FULL : FRAME_STORAGE_COMPACT;
    const int32_t width = get_i32(header + at_width);
    const int32_t height = get_i32(header + at_height);
    const int32_t supersampling = get_i32(header + at_supersampling);
    const uint64_t samples = get_le(header + at_samples, 8);
    if (!sound_shape(width, height, supersampling))
        return fail(info, str_c("its header gives an impossible frame of %d x %d at supersampling %d", width, height,
                                supersampling));

    int64_t offsets[FRAME_CHANNEL_COUNT];
    bool present[FRAME_CHANNEL_COUNT];
    channel_enables_t enables{};
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c) {
        offsets[c] = static_cast<int64_t>(get_le(header + at_offsets + 8 * c, 8));
        present[c] = offsets[c] != 0;
        enables.channel[c] = present[c];
    }
    // Every frame the program makes has light layer 0, and with it the file
    // holds at least as many bytes as the develop buffer the frame needs:
    // without it a header of 246 bytes could ask for gigabytes.
    if (!present[FRAME_CHANNEL_LAYER0]) return fail(info, str_c("it has no colour channel"));
    // Pixels are read in sequence, so the offsets must be exactly the packed
    // layout, and the file must hold all of it.
    int64_t expected[FRAME_CHANNEL_COUNT];
    const int64_t end = packed_offsets(storage, width, height, present, expected);
    if (std::memcmp(offsets, expected, sizeof offsets) != 0)
        return fail(info, str_c("its channel offsets are damaged"));
    const int64_t size = file_size(file);
    if (size < 0) return fail(info, str_c("its size cannot be read"));
    if (size < end)
        return fail(info, str_c("the file ends within its channels: %lld of %lld bytes", static_cast<long long>(size),
                                static_cast<long long>(end)));

    if (!frame.create(storage, width / supersampling, height / supersampling, supersampling, &enables) ||
        frame.width() != width || frame.height() != height)
        return fail(info, str_c("no frame of %d x %d can be made", width, height));
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c)
        if (present[c] && !frame.channel(static_cast<FRAME_CHANNEL>(c))->read_rows(file))
            return fail(info, str_c("its channel %d cannot be read", c));
    pixel_trailer_t trailer;
    if (!read_trailer(frame, samples, end, size, file, trailer, info)) return false;
    if (!trailer.present) {
        frame.restore_counts(samples, samples, nullptr);
        frame.update_scale();
        return true;
    }
    std::vector<float> weights;
    if (!read_light_part(frame, trailer, size, file, weights, info)) return false;
    // The radius first: the weights follow it where the file kept none.
    frame.set_filter_radius(trailer.radius);
    frame.restore_counts(samples, trailer.even, trailer.counts.data(), weights.empty() ? nullptr : weights.data());
    frame.set_render_key(trailer.key);
    frame.update_scale();
    return true;
}

}  // namespace

bool dsi_write(const frame_c& frame, const char* path, int64_t render_ms) {
    if (!sound_shape(frame.width(), frame.height(), frame.supersampling()) || !frame.channel(FRAME_CHANNEL_LAYER0))
        return false;
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const bool written = write_all(frame, render_ms, file);
    return std::fclose(file) == 0 && written;
}

bool dsi_read(frame_c& frame, const char* path, dsi_read_info_t* info) {
    dsi_read_info_t own;
    dsi_read_info_t& out = info ? *info : own;
    out = dsi_read_info_t{};
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return fail(out, str_c("it cannot be opened"));
    bool read = false;
    try {
        read = read_all(frame, file, out);
    } catch (const std::bad_alloc&) {
        // A frame this machine cannot hold is a file it cannot read.
        out.error = str_c("there is no memory for its frame");
    }
    std::fclose(file);
    return read;
}
