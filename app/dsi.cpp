#include "app/dsi.h"

#include "app/dsi_layout.h"
#include "foundation/progress.h"
#include "render/frame/frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

using namespace dsi_layout;

namespace {

int64_t file_size(std::FILE* file) {
    const int64_t here = ftello64(file);
    if (here < 0 || fseeko64(file, 0, SEEK_END) != 0) return -1;
    const int64_t size = ftello64(file);
    return fseeko64(file, here, SEEK_SET) == 0 ? size : -1;
}

bool fail(dsi_read_info_t& info, str_c why) {
    info.error = std::move(why);
    return false;
}

// The channels and the pixel counts are read in parts of about this many
// bytes.
constexpr size_t read_part_bytes = size_t{8} << 20;

// Tells progress how far into the file the reader has come.
class read_progress_c {
public:
    read_progress_c(progress_c* progress, std::FILE* file) : progress(progress), file(file) {}
    void begin(int64_t size) {
        if (progress) progress->begin(size);
        mark();
    }
    void mark() {
        const int64_t here = progress ? ftello64(file) : -1;
        if (here < 0) return;
        progress->add(here - last);
        last = here;
    }
    bool cancelled() const { return progress_cancelled(progress); }

private:
    progress_c* progress;
    std::FILE* file;
    int64_t last = 0;
};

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
                  pixel_trailer_t& trailer, dsi_read_info_t& info, read_progress_c& told) {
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
    const auto rows_a_part = int64_t(std::max<size_t>(read_part_bytes / row.size(), 1));
    for (int64_t y = 0; y < height; ++y) {
        if (y % rows_a_part == 0) {
            told.mark();
            if (told.cancelled()) return fail(info, str_c("%s", dsi_cancelled));
        }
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

// The least weight a counted sample gives its own pixel under the filter of
// radius s: its film point lies within that pixel, at most half a pixel
// from the centre of the tent, whose weights sum to 1 over s^4 stored
// pixels' worth, so each axis gives at least (s - 1/2) / s^2.
double least_own_weight(int32_t s) {
    const double axis = (s - 0.5) / (double(s) * s);
    return axis * axis;
}

// Float sums lose little: adds of at least a each, fewer than 2^23 in all,
// sum to at least 0.6 n a after n of them, and a sum of weights never
// falls. A pixel's weight takes its own samples' adds among at most 48 a
// sample of its neighbours' (the passes keep counts level): half of what
// its first 65536 samples give is a floor no render goes below.
constexpr uint32_t weighed_samples = 65536;

// The most light one float of a splat layer holds in any frame: its readers
// decode a compact block's X and Z four times over, show the light times
// the frame's splat scale (output pixels / samples, above 1 before the
// first sample per output pixel) and add a pixel's ten layers over the
// s x s stored pixels of its output pixel. More would overflow there.
double most_splat_light(int32_t s, uint64_t samples, int64_t output_pixels) {
    const double scale = samples > 0 ? std::max(1.0, double(output_pixels) / double(samples)) : 1.0;
    return double(std::numeric_limits<float>::max()) / (4.0 * frame_light_layers * s * s * scale);
}

// The light subpaths' part from the end of the pixels' trailer on: the
// weights (with supersampling) into `weights`, each splat layer into the
// frame, whose light layers then keep the camera subpaths' sums alone; end
// becomes the file position after it, 0 without one. False with the reason
// for a damaged part. Bytes after the trailer that do not begin with its
// tag are no part of the frame (older writers' files).
bool read_light_part(frame_c& frame, uint64_t samples, const pixel_trailer_t& trailer, int64_t size,
                     std::FILE* file, std::vector<float>& weights, int64_t& end, dsi_read_info_t& info,
                     read_progress_c& told) {
    end = 0;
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
        // Every weight a sample gives is at most 1 in all: more weight than
        // samples is damage.
        double sum = 0;
        bool sound = true;
        for (size_t i = 0; i < weights.size() && sound; ++i) {
            const float w = weights[i];
            sound = std::isfinite(w) && w >= 0;
            sum += w;
        }
        uint64_t own = 0;
        for (const uint32_t n : trailer.counts) own += n;
        if (!sound || sum > double(own) * (1 + 1e-3) + 1e-3)
            return fail(info, str_c("its pixel weights do not match its pixel counts"));
        // Writers from before every counted sample gave its weights wrote
        // zeros for renders without light (Color off): counted samples
        // without any weight read as a file that kept none, the weights
        // estimated from the counts.
        if (sum == 0 && own > 0) weights.clear();
        // While the filter spreads, a counted pixel's own samples give it
        // weight: far less would divide its light into far more.
        if (trailer.radius > 0 && !weights.empty()) {
            const double least = 0.5 * least_own_weight(trailer.radius);
            for (size_t i = 0; i < weights.size(); ++i)
                if (weights[i] < least * std::min(trailer.counts[i], weighed_samples))
                    return fail(info, str_c("its pixel weights are far below what its pixel counts give"));
        }
    }
    const int32_t s = frame.supersampling();
    const float share = 1.0f / float(s * s);
    const double most = most_splat_light(s, samples, int64_t{width} * height);
    for (int32_t c = 0; c < frame_light_layers; ++c) {
        const auto layer = static_cast<FRAME_CHANNEL>(c);
        frame_channel_c* splat = frame.splat_channel(layer);
        if (!splat) continue;
        // Each layer spreads over the whole frame: the progress moves and a
        // cancel is heard between them.
        told.mark();
        if (told.cancelled()) return fail(info, str_c("%s", dsi_cancelled));
        if (!splat->read_rows(file)) return fail(info, str_c("the file ends within its light subpaths' part"));
        float lowest = 0, highest = 0;
        if (!splat->float_range(lowest, highest))
            return fail(info, str_c("its light subpaths' part of layer %d is damaged", c));
        // Sums of light, which is never negative in XYZ.
        if (lowest < 0) return fail(info, str_c("its light subpaths' part of layer %d holds negative light", c));
        if (highest > most)
            return fail(info, str_c("its light subpaths' part of layer %d holds more light than a frame can add up", c));
        // The channel holds both parts, as older readers take it.
        frame.channel(layer)->add_spread(*splat, s, -share, 0, frame.height());
    }
    end = expected;
    return true;
}

// The animation frame's part from `at`, the end of the light subpaths' part
// (0: the file has none, nor this part), into info. Bytes there that do not
// begin with its tag are no part of the frame, and say no frame.
bool read_scene_frame(int64_t at, int64_t size, std::FILE* file, dsi_read_info_t& info) {
    if (at == 0 || size == at) return true;
    uint8_t part[scene_frame_size] = {};
    const size_t present = static_cast<size_t>(std::min<int64_t>(size - at, scene_frame_size));
    if (std::fread(part, 1, present, file) != present) return fail(info, str_c("its animation frame cannot be read"));
    if (std::memcmp(part, scene_frame_tag, std::min(present, sizeof scene_frame_tag)) != 0) return true;
    if (present < scene_frame_size) return fail(info, str_c("the file ends within its animation frame"));
    const int32_t version = get_i32(part + scene_frame_at_version);
    if (version != scene_frame_version)
        return fail(info, str_c("its animation frame has version %d, which this program does not read", version));
    const int32_t index = get_i32(part + scene_frame_at_index);
    // Frames are numbered from 1 for the user: index + 1 must fit an int too.
    if (index < 0 || index == INT32_MAX) return fail(info, str_c("its animation frame %d is damaged", index));
    info.scene_frame = index;
    return true;
}


bool read_all(frame_c& frame, std::FILE* file, dsi_read_info_t& info, read_progress_c& told) {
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
    told.begin(size);
    if (size < end)
        return fail(info, str_c("the file ends within its channels: %lld of %lld bytes", static_cast<long long>(size),
                                static_cast<long long>(end)));

    if (!frame.create(storage, width / supersampling, height / supersampling, supersampling, &enables) ||
        frame.width() != width || frame.height() != height)
        return fail(info, str_c("no frame of %d x %d can be made", width, height));
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c) {
        if (!present[c]) continue;
        // In parts of a few megabytes, so that the progress moves and a
        // cancel is heard as the rows come.
        frame_channel_c& channel = *frame.channel(static_cast<FRAME_CHANNEL>(c));
        const auto rows_a_part = int32_t(std::max<size_t>(read_part_bytes / channel.row_bytes(), 1));
        for (int32_t y = 0; y < height; y += rows_a_part) {
            if (!channel.read_rows(file, y, std::min(rows_a_part, height - y)))
                return fail(info, str_c("its channel %d cannot be read", c));
            told.mark();
            if (told.cancelled()) return fail(info, str_c("%s", dsi_cancelled));
        }
    }
    pixel_trailer_t trailer;
    if (!read_trailer(frame, samples, end, size, file, trailer, info, told)) return false;
    told.mark();
    if (told.cancelled()) return fail(info, str_c("%s", dsi_cancelled));
    if (!trailer.present) {
        frame.restore_counts(samples, samples, nullptr);
        frame.update_scale();
        return true;
    }
    std::vector<float> weights;
    int64_t light_end = 0;
    if (!read_light_part(frame, samples, trailer, size, file, weights, light_end, info, told)) return false;
    if (!read_scene_frame(light_end, size, file, info)) return false;
    told.mark();
    // The radius first: the weights follow it where the file kept none.
    frame.set_filter_radius(trailer.radius);
    frame.restore_counts(samples, trailer.even, trailer.counts.data(), weights.empty() ? nullptr : weights.data());
    frame.set_render_key(trailer.key);
    frame.update_scale();
    return true;
}

}  // namespace

bool dsi_read(frame_c& frame, const char* path, dsi_read_info_t* info, progress_c* progress) {
    dsi_read_info_t own;
    dsi_read_info_t& out = info ? *info : own;
    out = dsi_read_info_t{};
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return fail(out, str_c("it cannot be opened"));
    bool read = false;
    try {
        read_progress_c told(progress, file);
        read = read_all(frame, file, out, told);
    } catch (const std::bad_alloc&) {
        // A frame this machine cannot hold is a file it cannot read.
        out.error = str_c("there is no memory for its frame");
    }
    std::fclose(file);
    return read;
}
