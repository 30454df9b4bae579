// Writing frame-buffer files. The file is planned as its header and pieces
// of rows, each filled from the frame in one go: streamed to the file one
// after the other, or filled at once into memory.

#include "app/dsi.h"

#include "app/dsi_layout.h"
#include "foundation/os.h"
#include "foundation/thread.h"
#include "render/frame/frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

using namespace dsi_layout;

namespace {

// A stretch of the file after the header, filled from the frame; pieces
// may be filled in any order, at once. Every offset is a multiple of 4
// from the header's end, so a piece's floats are aligned where its memory
// is.
struct piece_t {
    int64_t offset;  // from the header's end
    int64_t size;
    std::function<void(uint8_t*)> fill;
};

struct file_plan_t {
    std::vector<piece_t> pieces;
    int64_t body_size = 0;  // every piece

    void add(int64_t size, std::function<void(uint8_t*)> fill) {
        pieces.push_back({body_size, size, std::move(fill)});
        body_size += size;
    }
    // Rows 0.. rows - 1 of row_bytes each, in pieces of whole units of
    // rows (units divide rows) of about a megabyte; fill(first, count, out).
    void add_rows(int32_t rows, int32_t unit, int64_t row_bytes,
                  const std::function<void(int32_t, int32_t, uint8_t*)>& fill) {
        const int64_t units = std::max<int64_t>(1, (int64_t{1} << 20) / (unit * row_bytes));
        const auto step = static_cast<int32_t>(std::min<int64_t>(units * unit, rows));
        for (int32_t first = 0; first < rows; first += step) {
            const int32_t count = std::min(step, rows - first);
            add(count * row_bytes, [fill, first, count](uint8_t* out) { fill(first, count, out); });
        }
    }
};

bool writable(const frame_c& frame) {
    return sound_shape(frame.width(), frame.height(), frame.supersampling()) &&
           frame.channel(FRAME_CHANNEL_LAYER0) != nullptr;
}

// The header as the frame stands: its total is what the trailer's counts,
// taken at the same time, add up to.
void fill_header(const frame_c& frame, uint8_t* header) {
    uint64_t total = frame.evenly_counted_samples();
    for (int32_t y = 0; y < frame.height(); ++y)
        for (int32_t x = 0; x < frame.width(); ++x) total += frame.pixel_samples(x, y);
    bool present[FRAME_CHANNEL_COUNT];
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c) present[c] = frame.channel(static_cast<FRAME_CHANNEL>(c)) != nullptr;
    int64_t offsets[FRAME_CHANNEL_COUNT];
    packed_offsets(frame.storage(), frame.width(), frame.height(), present, offsets);

    std::memset(header, 0, dsi_header_size);
    std::memcpy(header, signature, sizeof signature);
    put_le(header + at_version, version, 4);
    header[at_storage] = frame.storage() == FRAME_STORAGE_FULL ? 0 : 1;
    put_le(header + at_width, static_cast<uint32_t>(frame.width()), 4);
    put_le(header + at_height, static_cast<uint32_t>(frame.height()), 4);
    put_le(header + at_supersampling, static_cast<uint32_t>(frame.supersampling()), 4);
    put_le(header + at_samples, total, 8);
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c)
        put_le(header + at_offsets + 8 * c, static_cast<uint64_t>(offsets[c]), 8);
}

// The channels' rows. A light layer's go out as older readers take them:
// the camera subpaths' sums with the light subpaths' part spread evenly
// over each output pixel's stored pixels. Pieces hold whole compact row
// pairs and whole output rows.
void plan_channels(const frame_c& frame, file_plan_t& plan) {
    const int32_t s = frame.supersampling();
    const float share = 1.0f / float(s * s);
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c) {
        const frame_channel_c* channel = frame.channel(static_cast<FRAME_CHANNEL>(c));
        if (!channel) continue;
        const frame_channel_c* splat = frame.splat_channel(static_cast<FRAME_CHANNEL>(c));
        plan.add_rows(frame.height(), 4 * s, int64_t{frame.width()} * channel->bytes_per_pixel(),
                      [channel, splat, s, share](int32_t first, int32_t count, uint8_t* out) {
                          auto* rows = reinterpret_cast<float*>(out);
                          channel->copy_rows(first, count, rows);
                          if (splat) channel->add_spread(*splat, s, share, first, count, rows);
                      });
    }
}

// The pixels' trailer: its fixed part, then the counts row after row.
void plan_trailer(const frame_c& frame, int64_t render_ms, file_plan_t& plan) {
    plan.add(trailer_fixed_size, [&frame, render_ms](uint8_t* fixed) {
        std::memset(fixed, 0, trailer_fixed_size);
        std::memcpy(fixed, trailer_tag, sizeof trailer_tag);
        put_le(fixed + trailer_at_version, trailer_version, 4);
        put_le(fixed + trailer_at_key, frame.render_key(), 8);
        put_le(fixed + trailer_at_render_ms, static_cast<uint64_t>(render_ms < 0 ? 0 : render_ms), 8);
        put_le(fixed + trailer_at_even, frame.evenly_counted_samples(), 8);
        put_le(fixed + trailer_at_width, static_cast<uint32_t>(frame.width()), 4);
        put_le(fixed + trailer_at_height, static_cast<uint32_t>(frame.height()), 4);
        put_le(fixed + trailer_at_radius, static_cast<uint32_t>(frame.filter_radius()), 4);
    });
    plan.add_rows(frame.height(), 1, int64_t{frame.width()} * trailer_pixel_bytes,
                  [&frame](int32_t first, int32_t count, uint8_t* out) {
                      for (int32_t y = first; y < first + count; ++y)
                          for (int32_t x = 0; x < frame.width(); ++x, out += 4) {
                              // Little-endian, as the machine holds them.
                              const uint32_t n = frame.pixel_samples(x, y);
                              std::memcpy(out, &n, 4);
                          }
                  });
}

// The light subpaths' part: its fixed part, the weights row after row
// (with supersampling), then each light layer's splat rows.
void plan_light_part(const frame_c& frame, file_plan_t& plan) {
    plan.add(light_fixed_size, [&frame](uint8_t* fixed) {
        std::memset(fixed, 0, light_fixed_size);
        std::memcpy(fixed, light_tag, sizeof light_tag);
        put_le(fixed + light_at_version, light_version, 4);
        put_le(fixed + light_at_width, static_cast<uint32_t>(frame.splat_width()), 4);
        put_le(fixed + light_at_height, static_cast<uint32_t>(frame.splat_height()), 4);
        put_le(fixed + light_at_layers, light_layers_of(frame), 4);
        put_le(fixed + light_at_weights, frame.keeps_weights() ? 1 : 0, 4);
    });
    if (const float* weights = frame.pixel_weights()) {
        const auto width = static_cast<size_t>(frame.width());
        // Little-endian floats, as the machine holds them.
        plan.add_rows(frame.height(), 1, int64_t{frame.width()} * 4,
                      [weights, width](int32_t first, int32_t count, uint8_t* out) {
                          std::memcpy(out, weights + size_t(first) * width, size_t(count) * width * 4);
                      });
    }
    for (int32_t c = 0; c < frame_light_layers; ++c)
        if (const frame_channel_c* splat = frame.splat_channel(static_cast<FRAME_CHANNEL>(c)))
            plan.add_rows(frame.splat_height(), 2, int64_t{frame.splat_width()} * splat->bytes_per_pixel(),
                          [splat](int32_t first, int32_t count, uint8_t* out) {
                              splat->copy_rows(first, count, reinterpret_cast<float*>(out));
                          });
}

// The file of a writable frame after its header, which must not change
// until its pieces are filled.
file_plan_t plan_file(const frame_c& frame, int64_t render_ms) {
    file_plan_t plan;
    plan_channels(frame, plan);
    plan_trailer(frame, render_ms, plan);
    plan_light_part(frame, plan);
    return plan;
}

// Some C libraries count a write's bytes in 32 bits.
bool write_bytes(const uint8_t* bytes, size_t size, std::FILE* file) {
    constexpr size_t chunk = size_t{1} << 26;
    for (size_t at = 0; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        if (std::fwrite(bytes + at, 1, n, file) != n) return false;
    }
    return true;
}

bool finish(std::FILE* file, bool written) {
    written = written && std::fflush(file) == 0 && !std::ferror(file);
    return std::fclose(file) == 0 && written;
}

}  // namespace

bool dsi_write(const frame_c& frame, const char* path, int64_t render_ms) {
    if (!writable(frame)) return false;
    const file_plan_t plan = plan_file(frame, render_ms);
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    uint8_t header[dsi_header_size];
    fill_header(frame, header);
    int64_t largest = 0;
    for (const piece_t& piece : plan.pieces) largest = std::max(largest, piece.size);
    // Words, so the pieces' floats are aligned.
    std::vector<uint32_t> scratch(static_cast<size_t>(largest + 3) / 4);
    auto* bytes = reinterpret_cast<uint8_t*>(scratch.data());
    bool written = write_bytes(header, sizeof header, file);
    for (const piece_t& piece : plan.pieces) {
        if (!written) break;
        piece.fill(bytes);
        written = write_bytes(bytes, static_cast<size_t>(piece.size), file);
    }
    return finish(file, written);
}

dsi_image_c::~dsi_image_c() { release(); }

void dsi_image_c::release() {
    delete[] body;
    body = nullptr;
    body_size = 0;
    taken = false;
}

bool dsi_image_c::reserve(const frame_c& frame) {
    taken = false;
    if (!writable(frame)) return false;
    const auto size = static_cast<uint64_t>(plan_file(frame, 0).body_size);
    if (body && body_size == size) return true;
    release();
    const uint64_t usable = os_usable_memory();
    if (size > SIZE_MAX || (usable > 0 && size > usable)) return false;
    body = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
    if (!body) return false;
    body_size = static_cast<size_t>(size);
    // The system gives a page its memory at its first write: one write a
    // page now, on every processor, so that take() finds them all in place.
    constexpr size_t megabyte = size_t{1} << 20;
    run_shares(static_cast<int32_t>((body_size + megabyte - 1) / megabyte), std::max(os_logical_processors(), 1),
               [this](int32_t first, int32_t end, int32_t) {
                   const size_t stop = std::min(body_size, size_t(end) * megabyte);
                   for (size_t at = size_t(first) * megabyte; at < stop; at += 4096) body[at] = 0;
               });
    return true;
}

bool dsi_image_c::take(const frame_c& frame, int64_t render_ms) {
    if (!reserve(frame)) return false;
    const file_plan_t plan = plan_file(frame, render_ms);
    fill_header(frame, header);
    // A host's workers wait meanwhile: every processor fills pieces.
    run_shares(static_cast<int32_t>(plan.pieces.size()), std::max(os_logical_processors(), 1),
               [this, &plan](int32_t first, int32_t end, int32_t) {
                   for (int32_t i = first; i < end; ++i) {
                       const piece_t& piece = plan.pieces[static_cast<size_t>(i)];
                       piece.fill(body + piece.offset);
                   }
               });
    taken = true;
    return true;
}

bool dsi_image_c::write(const char* path) const {
    if (!taken) return false;
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    return finish(file, write_bytes(header, sizeof header, file) && write_bytes(body, body_size, file));
}
