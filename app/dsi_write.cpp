// Writing frame-buffer files. The file is planned as its header and pieces
// of rows, each filled from the frame in one go; every processor fills
// pieces into a small ring of buffers while they are written in order.

#include "app/dsi.h"

#include "app/dsi_layout.h"
#include "foundation/file_save.h"
#include "foundation/os.h"
#include "foundation/progress.h"
#include "foundation/thread.h"
#include "render/frame/frame.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

using namespace dsi_layout;

namespace {

// A stretch of the file after the header, filled from the frame into
// memory aligned for its floats; pieces may be filled in any order, at
// once.
struct piece_t {
    int64_t size;
    std::function<void(uint8_t*)> fill;
};

struct file_plan_t {
    std::vector<piece_t> pieces;

    void add(int64_t size, std::function<void(uint8_t*)> fill) { pieces.push_back({size, std::move(fill)}); }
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
void fill_header(const frame_c& frame, int32_t threads, uint8_t* header) {
    // Summed on every processor: it comes before any piece.
    uint64_t sums[most_shares] = {};
    run_shares(frame.height(), threads, [&frame, &sums](int32_t first, int32_t end, int32_t share) {
        uint64_t sum = 0;
        for (int32_t y = first; y < end; ++y)
            for (int32_t x = 0; x < frame.width(); ++x) sum += frame.pixel_samples(x, y);
        sums[share] = sum;
    });
    uint64_t total = frame.evenly_counted_samples();
    for (const uint64_t sum : sums) total += sum;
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

// The animation frame's part, for a frame whose animation frame is known.
void plan_scene_frame(int32_t scene_frame, file_plan_t& plan) {
    if (scene_frame < 0) return;
    plan.add(scene_frame_size, [scene_frame](uint8_t* part) {
        std::memset(part, 0, scene_frame_size);
        std::memcpy(part, scene_frame_tag, sizeof scene_frame_tag);
        put_le(part + scene_frame_at_version, scene_frame_version, 4);
        put_le(part + scene_frame_at_index, static_cast<uint32_t>(scene_frame), 4);
    });
}

// The file of a writable frame after its header, which must not change
// until its pieces are filled.
file_plan_t plan_file(const frame_c& frame, int64_t render_ms, int32_t scene_frame) {
    file_plan_t plan;
    plan_channels(frame, plan);
    plan_trailer(frame, render_ms, plan);
    plan_light_part(frame, plan);
    plan_scene_frame(scene_frame, plan);
    return plan;
}

// The save is dropped, saying why (the system's reason for a failed write).
bool drop(file_save_c& save, str_c* why, const char* reason = nullptr) {
    save.abandon();
    if (why) why->set(reason ? reason : save.reason());
    return false;
}

// The ring the pieces pass through on their way to the file: piece i is
// filled into slot i % slots once piece i - slots is written, and written
// by whichever thread finds it next in line with nobody writing. Threads
// claim pieces in order and wait only for earlier ones, so the pieces go
// out whether the threads run together or one after the other.
class piece_ring_c {
public:
    piece_ring_c(const file_plan_t& plan, file_save_c& save, int32_t threads, progress_c* progress)
        : plan(plan), save(save), progress(progress) {
        int64_t largest = 0;
        for (const piece_t& piece : plan.pieces) largest = std::max(largest, piece.size);
        // Two pieces a thread, within a few tens of megabytes at any frame
        // size: pieces are about a megabyte.
        constexpr int64_t budget = int64_t{32} << 20;
        slots = static_cast<int32_t>(std::clamp<int64_t>(budget / std::max<int64_t>(largest, 1), 2, 2 * threads));
        slot_words = static_cast<size_t>(largest + 3) / 4;  // words: the pieces' floats are aligned
        // Left unset: every piece is filled whole before it is written.
        memory.reset(new uint32_t[slot_words * size_t(slots)]);
        filled.assign(size_t(slots), false);
    }

    // One thread's part: claims, fills and writes pieces until none is left
    // or a write failed.
    void run() {
        const auto count = static_cast<int64_t>(plan.pieces.size());
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            const int64_t i = next++;
            if (i >= count) return;
            changed.wait(lock, [&] { return failed || i < written + slots; });
            if (failed) return;
            lock.unlock();
            plan.pieces[size_t(i)].fill(slot(i));
            lock.lock();
            filled[size_t(i % slots)] = true;
            if (writing) continue;  // the writer takes it when its turn comes
            writing = true;
            while (!failed && written < count && filled[size_t(written % slots)]) {
                // A cancel stops the write before its next piece as a failure
                // does; one after the last piece is the commit's to hear.
                if (progress_cancelled(progress)) {
                    failed = cancelled = true;
                } else {
                    const int64_t w = written;
                    lock.unlock();
                    const bool ok = save.write(slot(w), size_t(plan.pieces[size_t(w)].size));
                    lock.lock();
                    filled[size_t(w % slots)] = false;
                    if (ok) {
                        ++written;
                        if (progress) progress->add(plan.pieces[size_t(w)].size);
                    }
                    failed = !ok;
                }
                changed.notify_all();
            }
            writing = false;
        }
    }

    // Once every thread's run has returned.
    bool complete() const { return !failed && written == static_cast<int64_t>(plan.pieces.size()); }
    bool given_up() const { return cancelled; }

private:
    uint8_t* slot(int64_t piece) {
        return reinterpret_cast<uint8_t*>(memory.get() + size_t(piece % slots) * slot_words);
    }

    const file_plan_t& plan;
    file_save_c& save;  // written by one thread at a time
    progress_c* const progress;
    int32_t slots = 2;
    size_t slot_words = 0;
    std::unique_ptr<uint32_t[]> memory;

    std::mutex mutex;
    std::condition_variable changed;
    // Under the mutex:
    std::vector<bool> filled;  // by slot: its piece is in it, not yet written
    int64_t next = 0;          // the next piece to claim
    int64_t written = 0;       // the pieces written, in order
    bool writing = false;      // a thread is writing
    bool failed = false;
    bool cancelled = false;    // failed at a cancel
};

}  // namespace

bool dsi_write(const frame_c& frame, file_save_c& save, int64_t render_ms, str_c* why, progress_c* progress,
               int32_t scene_frame) {
    if (!writable(frame)) return drop(save, why, "the frame's size or layers cannot be kept in a frame-buffer file");
    if (!save.file()) return drop(save, why);
    const file_plan_t plan = plan_file(frame, render_ms, scene_frame);
    const int32_t threads = std::clamp(os_logical_processors(), 1, most_shares);
    uint8_t header[dsi_header_size];
    fill_header(frame, threads, header);
    if (progress) {
        int64_t whole = int64_t{sizeof header};
        for (const piece_t& piece : plan.pieces) whole += piece.size;
        progress->begin(whole);
    }
    if (!save.write(header, sizeof header)) return drop(save, why);
    if (progress) progress->add(int64_t{sizeof header});
    std::unique_ptr<piece_ring_c> ring;
    try {
        ring = std::make_unique<piece_ring_c>(plan, save, threads, progress);
    } catch (const std::bad_alloc&) {
        return drop(save, why, "there is no memory to write it");
    }
    run_shares(threads, threads, [&ring](int32_t, int32_t, int32_t) { ring->run(); });
    return ring->complete() || drop(save, why, ring->given_up() ? dsi_cancelled : nullptr);
}

bool dsi_write(const frame_c& frame, const char* path, int64_t render_ms, str_c* why, progress_c* progress,
               int32_t scene_frame) {
    if (!writable(frame)) {
        if (why) why->set("the frame's size or layers cannot be kept in a frame-buffer file");
        return false;
    }
    file_save_c save(path);
    return dsi_write(frame, save, render_ms, why, progress, scene_frame) && (save.commit(progress) || drop(save, why));
}
