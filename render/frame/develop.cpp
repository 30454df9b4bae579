/*
 * Develops one frame channel into an image. develop_frame validates the request and prepares the
 * tonemap set, then develop_channel fills one record per band and builds the job list: evaluate,
 * then optional outlier margins and outliers, optional glare, tonemap, and downsample when
 * supersampled. run_develop_jobs runs each job on threads and waits for all of them before the
 * next job starts. The band functions read and write the frame's develop buffer and the optional
 * reduced and light images. Overlays are drawn last, on RGB8 images only.
 */
#include "render/frame/develop.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "foundation/thread_progress.h"
#include "render/frame/bloom_glare.h"
#include "render/frame/color_temperature.h"
#include "render/frame/develop_overlay.h"
#include "render/frame/downsample.h"
#include "render/frame/outliers.h"

namespace {

bool supported_format(int32_t format) {
    return format == OZMSDK_IMG_FORMAT_RGB8 || format == OZMSDK_IMG_FORMAT_RGB16 ||
           format == OZMSDK_IMG_FORMAT_RGB32F;
}

// The half and float formats and RGBE8 (ids 9 to 19) keep linear values.
bool keeps_linear(int32_t format) { return format >= OZMSDK_IMG_FORMAT_R16F && format <= 19; }

// Not-a-number counts as 0.
inline float at_least_0(float v) { return v > 0.0f ? v : 0.0f; }

// The blending state of the set as per-layer tints; without mixing, layer 0
// alone, untinted.
void set_layers(develop_worker_t& record, const frame_c& frame, const tonemap_c& tonemap, TONEMAP_SET set) {
    // Percent values become factors: with gain 100, power 50 and red 100, the layer's red weight
    // is 1 × 0.5 × 100 / 100 = 0.5.
    const float gain = tonemap.current.master[set].get_float(MASTER_POWER_GAIN) / 100.0f;
    for (int32_t l = 0; l < frame_light_layers; ++l) {
        color3_t& tint = record.tints[l];
        if (!record.mixing) {
            tint = {1.0f, 1.0f, 1.0f};
            // Without mixing, only layer 0 takes part, at weight 1.
            record.flags[l] = l == 0;
            continue;
        }
        const pblock_c& layer = tonemap.current.layer(set, l);
        const float y = gain * (layer.get_float(LAYER_POWER) / 100.0f);
        tint = {layer.get_float(LAYER_RED) * y / 100.0f, layer.get_float(LAYER_GREEN) * y / 100.0f,
                layer.get_float(LAYER_BLUE) * y / 100.0f};
        // A layer takes part only when the frame holds its channel and the layer is switched on.
        // Its tint is computed either way.
        record.flags[l] = frame.channel(FRAME_CHANNEL(l)) && layer.get_int(LAYER_ACTIVE) != 0;
        // The temperature weights multiply the already scaled tint.
        apply_color_temperature(tint.v, layer.get_int(LAYER_KELVIN), layer.get_int(LAYER_DENSITY));
    }
}

// Assumes 3 floats per pixel, packed row after row. The size_t product keeps y × width from
// overflowing int.
float* float_pixel(const img_c& image, int32_t x, int32_t y) {
    return reinterpret_cast<float*>(image.buf()) + (static_cast<size_t>(y) * image.w() + x) * 3;
}

// These adapters give the band functions the thread entry signature. The return value is unused.
uintptr_t evaluate_entry(void* record) {
    develop_evaluate_band(*static_cast<develop_worker_t*>(record));
    return 0;
}

uintptr_t tonemap_entry(void* record) {
    develop_tonemap_band(*static_cast<develop_worker_t*>(record));
    return 0;
}

uintptr_t downsample_entry(void* record) {
    downsample_band(*static_cast<develop_worker_t*>(record));
    return 0;
}

// Because this is a job of its own, every band's margin rows are kept before any band starts
// filtering its own rows.
uintptr_t outlier_margins_entry(void* argument) {
    develop_worker_t& record = *static_cast<develop_worker_t*>(argument);
    record.outliers->keep_margins(*record.frame->develop_buffer(), record.band, record.first_row, record.end_row);
    return 0;
}

// The evaluate job skipped the box average when outliers are filtered, so it is done here, on the
// filtered values.
uintptr_t outliers_entry(void* argument) {
    develop_worker_t& record = *static_cast<develop_worker_t*>(argument);
    record.outliers->filter_band(*record.frame->develop_buffer(), record.band, record.first_row, record.end_row);
    develop_reduce_band(record);
    return 0;
}

// Rows a thread takes at a time: whole blocks of the supersampling.
constexpr int32_t rows_per_take = 8;

// One per thread. All takers of a job share next_row. step is the number of frame rows handed out
// per take.
struct row_taker_t {
    const develop_worker_t* record;
    thread_entry_t entry;
    std::atomic<int32_t>* next_row;
    int32_t step, end_row;
};

// Runs the band function on the next rows of the frame until none are left.
uintptr_t take_rows(void* argument) {
    const row_taker_t& taker = *static_cast<const row_taker_t*>(argument);
    develop_worker_t rows = *taker.record;
    thread_progress_c* progress = rows.progress;
    for (int32_t first; (first = taker.next_row->fetch_add(taker.step, std::memory_order_relaxed)) < taker.end_row;) {
        if (progress && progress->cancelled()) break;
        rows.first_row = first;
        rows.end_row = std::min(taker.end_row, first + taker.step);
        taker.entry(&rows);
        if (progress) progress->add(rows.end_row - rows.first_row);
    }
    return 0;
}

// The glare job has no band function, because run_develop_jobs handles it before looking up an
// entry.
thread_entry_t band_entry(DEVELOP_JOB job) {
    switch (job) {
    case DEVELOP_JOB_EVALUATE: return evaluate_entry;
    case DEVELOP_JOB_OUTLIER_MARGINS: return outlier_margins_entry;
    case DEVELOP_JOB_OUTLIERS: return outliers_entry;
    case DEVELOP_JOB_TONEMAP: return tonemap_entry;
    case DEVELOP_JOB_DOWNSAMPLE: return downsample_entry;
    default: return nullptr;
    }
}

// False when the progress was cancelled before every job was done.
bool develop_channel(const develop_settings_t& settings, frame_c& frame, img_c& image, FRAME_CHANNEL channel,
                     TONEMAP_SET set, develop_worker_t* records, int32_t count, thread_progress_c& progress) {
    tonemap_c& tonemap = *settings.tonemap;
    // Output size is frame size divided by s, truncated: a width of 1001 with s = 2 gives 500.
    const int32_t s = frame.supersampling();
    const int32_t out_width = frame.width() / s;
    const int32_t out_height = frame.height() / s;
    // An emptied frame holds the same nothing in every pixel, and nothing
    // in the develop depends on where a pixel lies but the vignetting, which
    // scales its light: one block row is developed, without the bloom and
    // glare of no light or the filter of no outliers, and copied down.
    const int32_t rows = settings.emptied ? std::min(out_height, 1) : out_height;

    // Lives on this stack frame for the whole develop, and every record points to it.
    float base_scale = 1.0f;
    develop_worker_t& first = records[0];
    first.channel = channel;
    first.frame = &frame;
    first.tonemap = &tonemap;
    first.mixing = channel == FRAME_CHANNEL_LAYER0 && settings.light_layers;
    first.image = &image;
    first.set = set;
    first.base_scale = &base_scale;
    first.bands = count;
    first.diaphragm = settings.diaphragm;
    first.progress = &progress;
    set_layers(first, frame, tonemap, set);

    // Bloom and glare work on the box-averaged frame at the output size,
    // in images the frame keeps from one develop to the next.
    const pblock_c& lens = tonemap.lens[set];
    // Fills first.reduced and first.light. Otherwise both stay null from the zeroed records, so
    // develop_reduce_band returns at once and no glare job is added.
    if (first.mixing && !settings.emptied &&
        (lens.get_int(TONEMAP_LENS_USE_BLOOM) || lens.get_int(TONEMAP_LENS_USE_GLARE)))
        frame.bloom_glare().buffers(out_width, out_height, first.reduced, first.light);

    // Speckles of a light mix supersampled by 2. The filter reads rows of
    // the neighbouring bands, so it runs once every band is evaluated.
    outlier_filter_c outliers;
    // The filter is used only when prepare succeeds. It lives on this stack frame, and every job
    // finishes before the function returns.
    if (first.mixing && !settings.emptied && s == 2 && outliers.prepare(frame.width(), frame.height(), count))
        first.outliers = &outliers;

    // Each band copies first after set_layers, then takes its share of the output rows times s, so
    // every band starts on a block row. For example, 10 rows in 4 bands split at 0, 2, 5, 7 and
    // 10. The 64-bit product keeps rows × k from overflowing.
    for (int32_t k = 0; k < count; ++k) {
        if (k) records[k] = first;
        records[k].band = k;
        records[k].first_row = static_cast<int32_t>(int64_t{rows} * k / count) * s;
        records[k].end_row = static_cast<int32_t>(int64_t{rows} * (k + 1) / count) * s;
    }
    std::vector<DEVELOP_JOB> jobs{DEVELOP_JOB_EVALUATE};
    if (first.outliers) jobs.insert(jobs.end(), {DEVELOP_JOB_OUTLIER_MARGINS, DEVELOP_JOB_OUTLIERS});
    if (first.light) jobs.push_back(DEVELOP_JOB_GLARE);
    jobs.push_back(DEVELOP_JOB_TONEMAP);
    if (s > 1) jobs.push_back(DEVELOP_JOB_DOWNSAMPLE);
    // Total = frame rows covered × number of jobs. For example, 200 rows and 4 jobs give 800.
    progress.begin(int64_t{records[count - 1].end_row - first.first_row} * int64_t(jobs.size()));
    for (DEVELOP_JOB job : jobs) {
        // A cancel is checked between jobs here, and inside a job by take_rows before each take.
        if (progress.cancelled()) return false;
        run_develop_jobs(records, job, count);
    }
    if (progress.cancelled()) return false;
    // Only an emptied develop has rows < out_height. Image row 0 is then copied to each later row,
    // trimmed to the developed width.
    if (rows < out_height && image.w() > 0) {
        const size_t row_bytes = size_t(std::min(image.w(), out_width)) * size_t(image.bytes_per_pixel());
        const size_t stride = size_t(image.w()) * size_t(image.bytes_per_pixel());
        for (int32_t y = 1; y < std::min(image.h(), out_height); ++y)
            std::memcpy(image.buf() + stride * size_t(y), image.buf(), row_bytes);
    }
    return true;
}

}  // namespace

int32_t develop_worker_count(int32_t cpu_threads) { return std::clamp(cpu_threads, 1, develop_max_workers); }

bool develop_frame(const develop_settings_t& settings, frame_c& frame, img_c& image, FRAME_CHANNEL channel,
                   const render_stats_t* stats, TONEMAP_SET set) {
    // These checks return false before anything is prepared or written.
    if (!settings.tonemap || !supported_format(image.format) || !image.buf() || channel < 0 ||
        channel >= FRAME_CHANNEL_COUNT || set < 0 || set >= tonemap_set_count)
        return false;
    tonemap_c& tonemap = *settings.tonemap;
    const int32_t count = develop_worker_count(settings.cpu_threads);
    // Zero-initialisation leaves light, reduced and outliers null unless develop_channel sets
    // them.
    develop_worker_t records[develop_max_workers] = {};

    tonemap.prepare_set(set);
    frame.update_scale(count);
    thread_progress_c progress(settings.progress);
    // A missing channel or an empty frame clears the image instead of developing it.
    if (frame.channel(channel) && frame.width() > 0 && frame.height() > 0) {
        if (!develop_channel(settings, frame, image, channel, set, records, count, progress)) return false;
    } else {
        image.clear();
    }

    // Overlays are drawn only on RGB8 images: the histogram in the blending set, and the stamp in
    // the main set when statistics are given.
    if (image.format == OZMSDK_IMG_FORMAT_RGB8) {
        if (set == TONEMAP_SET_BLENDING && tonemap.histogram) draw_histogram(image);
        if (set == TONEMAP_SET_MAIN && stats && tonemap.infotag) {
            char text[stamp_text_size];
            format_stamp_text(text, image.w(), image.h(), *stats, settings.camera_label, settings.sky_caption);
            draw_stamp(image, text);
        }
    }
    return true;
}

void run_develop_jobs(develop_worker_t* records, DEVELOP_JOB job, int32_t count) {
    // Runs once on the caller's thread with the first record. If apply returns false, every band
    // drops its light pointer, so the tonemap job adds nothing.
    if (job == DEVELOP_JOB_GLARE) {
        // Without bloom and glare light the bands tonemap the base light alone.
        if (!records[0].frame->bloom_glare().apply(records[0]))
            for (int32_t k = 0; k < count; ++k) records[k].light = nullptr;
        if (records[0].progress) records[0].progress->add(records[count - 1].end_row - records[0].first_row);
        return;
    }
    const thread_entry_t entry = band_entry(job);
    if (!entry) return;
    // In the jobs whose rows do not depend on each other, each thread takes
    // the next rows as it comes free, so a thread the system holds back
    // leaves its band's rows to the others.
    const bool by_rows = job == DEVELOP_JOB_EVALUATE || job == DEVELOP_JOB_TONEMAP || job == DEVELOP_JOB_DOWNSAMPLE;
    // Shared by every taker of this job. It starts at the first band's first row, so the bands'
    // own splits are ignored in row-taking jobs.
    std::atomic<int32_t> next_row{records[0].first_row};
    row_taker_t takers[develop_max_workers];
    // The handles stay apart from the records, which the threads read.
    thread_handle_t threads[develop_max_workers] = {};
    for (int32_t k = 0; k < count; ++k) {
        if (by_rows) {
            takers[k] = {&records[k], entry, &next_row, rows_per_take * records[0].frame->supersampling(),
                         records[count - 1].end_row};
            threads[k] = create_thread(take_rows, &takers[k]);
            // A thread that fails to start runs its work on the caller's thread instead, before
            // the next thread is created.
            if (!threads[k]) take_rows(&takers[k]);
        } else {
            threads[k] = create_thread(entry, &records[k]);
            if (!threads[k]) entry(&records[k]);
        }
    }
    for (int32_t k = 0; k < count; ++k) {
        join_thread(threads[k]);
        close_thread(threads[k]);
    }
    // The bands' rows, counted once all are done.
    if (!by_rows && records[0].progress) records[0].progress->add(records[count - 1].end_row - records[0].first_row);
}

// Writes every pixel's value, mixed or read from the channel, into the develop buffer. It then
// reduces the rows right away unless the outlier filter still has to run, because taken rows are
// always whole block rows.
void develop_evaluate_band(develop_worker_t& record) {
    const frame_c& frame = *record.frame;
    frame_channel_c& buffer = *frame.develop_buffer();
    const int32_t width = frame.width();
    const FRAME_CHANNEL channel = record.channel;
    const bool scalar = frame_channel_is_scalar(channel);

    for (int32_t y = record.first_row; y < record.end_row; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            color3_t c;
            if (channel == FRAME_CHANNEL_LAYER0) c = frame.mix_light_layers(x, y, record.flags, record.tints);
            else if (scalar) c = frame.get_scalar(channel, x, y);
            else c = frame.get_aux_color(channel, x, y);
            buffer.set_packed(x, y, c);
        }
    }

    if (!record.outliers) develop_reduce_band(record);
}

void develop_reduce_band(develop_worker_t& record) {
    if (!record.reduced) return;
    const frame_c& frame = *record.frame;
    const frame_channel_c& buffer = *frame.develop_buffer();
    const int32_t width = frame.width();
    // Bands start on block rows, so each band writes its own output rows.
    const int32_t s = frame.supersampling();
    // With s = 2 the weight is 0.25, and output pixel (x / 2, y / 2) gets the mean of its four
    // frame pixels.
    const float weight = 1.0f / static_cast<float>(s * s);
    for (int32_t y = record.first_row; y < record.end_row; y += s) {
        for (int32_t x = 0; x < width; x += s) {
            float sum[3] = {0.0f, 0.0f, 0.0f};
            for (int32_t dy = 0; dy < s; ++dy)
                for (int32_t dx = 0; dx < s; ++dx) {
                    const color3_t c = buffer.get_packed(x + dx, y + dy);
                    for (int i = 0; i < 3; ++i) sum[i] += c[i] * weight;
                }
            std::copy(sum, sum + 3, float_pixel(*record.reduced, x / s, y / s));
        }
    }
}

// Adds any bloom and glare light from the output pixel under (x / s, y / s) to the base light
// times base_scale. It then clamps or tonemaps the result. Supersampled frames write back to the
// buffer for the downsample job; otherwise pixels go straight to the image.
void develop_tonemap_band(develop_worker_t& record) {
    const frame_c& frame = *record.frame;
    frame_channel_c& buffer = *frame.develop_buffer();
    const int32_t width = frame.width();
    const int32_t height = frame.height();
    const int32_t s = frame.supersampling();
    const img_c& image = *record.image;
    const bool linear = keeps_linear(image.format);
    const int32_t pixel_bytes = image.bytes_per_pixel();
    const float base_scale = *record.base_scale;
    const tonemap_c& tonemap = *record.tonemap;

    for (int32_t y = record.first_row; y < record.end_row; ++y) {
        // The row pointer is null for supersampled frames and for rows below the image, so those
        // rows are never written to the image.
        uint8_t* row = s == 1 && y < image.h() ? image.buf() + static_cast<size_t>(y) * image.w() * pixel_bytes
                                               : nullptr;
        for (int32_t x = 0; x < width; ++x) {
            color3_t c = buffer.get_packed(x, y);
            if (record.light) {
                const float* added = float_pixel(*record.light, x / s, y / s);
                for (int i = 0; i < 3; ++i) c[i] = c[i] * base_scale + added[i];
            }
            if (linear) {
                for (int i = 0; i < 3; ++i) c[i] = at_least_0(c[i]);
            } else {
                tonemap.map_pixel(c.v, record.set, x, y, width, height, record.mixing);
            }
            if (s > 1) buffer.set_packed(x, y, c);
            else if (row && x < image.w()) develop_store_pixel(row, x, pixel_bytes, c);
        }
    }
}

void develop_store_pixel(uint8_t* row, int32_t x, int32_t bytes_per_pixel, const color3_t& color) {
    if (bytes_per_pixel == 12) {
        std::memcpy(row + static_cast<size_t>(x) * 12, color.v, 12);
    } else if (bytes_per_pixel == 6) {
        uint16_t v[3];
        for (int i = 0; i < 3; ++i) v[i] = static_cast<uint16_t>(std::min(at_least_0(color[i]) * 65535.0f, 65535.0f));
        std::memcpy(row + static_cast<size_t>(x) * 6, v, sizeof v);
    } else {
        uint8_t* p = row + static_cast<size_t>(x) * 3;
        for (int i = 0; i < 3; ++i)
            p[2 - i] = static_cast<uint8_t>(std::min(at_least_0(color[i]) * 255.0f, 255.0f));
    }
}
