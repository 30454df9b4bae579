#pragma once
// Developing a frame into an image: one channel of the frame, the light
// layers mixed by one settings set's blending state, tonemapped and written
// as 8-bit (blue first), 16-bit or float pixels (red first), then the
// histogram or the information stamp. Supersampled frames are boxed down to
// the output size; a light mix supersampled by 2 loses its outliers first,
// and bloom and glare add their light before tonemapping. The work runs in
// row bands, one thread per band for each job, the caller waiting for all
// bands between jobs; a progress counts the rows of every job and can end
// the develop part way.

#include <cstdint>

#include "foundation/image/img.h"
#include "foundation/thread.h"
#include "render/engine/render_stats.h"
#include "render/frame/frame.h"
#include "render/frame/tonemap.h"

class lvx_diaphragm_c;
class outlier_filter_c;
class progress_c;
class thread_progress_c;

// The jobs of a develop, in the order they run.
enum DEVELOP_JOB : int32_t {
    DEVELOP_JOB_EVALUATE = 0,         // channel values into the develop buffer
    DEVELOP_JOB_OUTLIER_MARGINS = 4,  // rows each band's filter reads beyond its own, kept
    DEVELOP_JOB_OUTLIERS = 5,         // outliers filtered, then the band's box average
    DEVELOP_JOB_GLARE = 1,            // bloom and glare with the frame's kept kernels, on the caller's thread
    DEVELOP_JOB_TONEMAP = 2,          // develop buffer to display values, or to the image without supersampling
    DEVELOP_JOB_DOWNSAMPLE = 3,       // supersampled develop buffer to the image
};

// Bands of one develop: the record array's size, the most "CPU threads" asks for.
constexpr int32_t develop_max_workers = 64;

// What a develop needs of its scene, so the frame code does not depend on it.
struct develop_settings_t {
    tonemap_c* tonemap = nullptr;  // the set is prepared at the start of each develop
    int32_t cpu_threads = 1;       // the render block's "CPU threads"; clamped into 1..64
    bool light_layers = false;     // the selected kernel keeps its light in ten layers
    // The current camera's, whose iris shapes the glare; null for a
    // diaphragm at its defaults.
    const lvx_diaphragm_c* diaphragm = nullptr;
    // Stamp texts; null leaves that part out (the sky's when the scene's sky is off).
    const char* camera_label = nullptr;
    const char* sky_caption = nullptr;
    // The frame was just emptied (frame_c::clear): every pixel develops
    // alike, so the first block row is developed alone and copied down.
    bool emptied = false;
    // Null for none. Counts the frame's rows once for each job the develop
    // runs, from whichever thread does them; a cancel ends the develop at
    // the next rows a thread takes.
    progress_c* progress = nullptr;
};

// One band of a develop. All records of a develop share everything but the
// rows.
struct develop_worker_t {
    FRAME_CHANNEL channel;
    frame_c* frame;
    tonemap_c* tonemap;
    bool mixing;  // channel 0 with light layers: tints, tonemapping, bloom and glare
    img_c* image;
    int32_t first_row, end_row;  // frame rows, end excluded; multiples of the supersampling
    TONEMAP_SET set;
    float* base_scale;  // of the develop buffer's light against bloom and glare light; 1 at the start
    // Float RGB images of the output size, or both null: the box-averaged
    // develop buffer, and the bloom and glare light added to it.
    img_c* light;
    img_c* reduced;
    color3_t tints[frame_light_layers];
    bool flags[frame_light_layers];  // the layers that take part in the mix
    int32_t band, bands;             // this record's index, and the records taking part
    const lvx_diaphragm_c* diaphragm;  // for glare; null for the defaults
    // Set when the develop filters outliers: the evaluate job then leaves
    // the box average to the filter job.
    outlier_filter_c* outliers;
    thread_progress_c* progress;  // the settings' progress; null for none
};

// The worker count for a "CPU threads" value: the value kept inside 1..64.
int32_t develop_worker_count(int32_t cpu_threads);

// Develops the channel into the image synchronously. The image must be
// RGB8, RGB16 or RGB32F (float pixels are not tonemapped); its pixels are
// written where they lie inside it. False, with nothing done, for another
// format or a channel out of range. A channel the frame lacks gives black.
// Statistics draw the stamp in set TONEMAP_SET_MAIN when the tonemap's
// infotag switch is on and the RGB8 image is at least 129 x 129; set
// TONEMAP_SET_BLENDING draws the histogram when its switch is on. Must not
// run twice at once on one frame, nor beside a change of the tonemap. False
// too when the settings' progress was cancelled: the image is then part
// developed, part as it was.
bool develop_frame(const develop_settings_t& settings, frame_c& frame, img_c& image, FRAME_CHANNEL channel,
                   const render_stats_t* stats, TONEMAP_SET set);

// Runs a band job: one thread per record (a band whose thread cannot be
// started runs on the caller's), then waits for them in index order. In
// the evaluate, tonemap and downsample jobs, whose rows do not depend on
// each other, the threads share the rows of all bands, each taking the
// next few as it comes free, and no more once the records' progress is
// cancelled. The glare job runs on the caller's thread with the first
// record. The progress counts each job's rows as they are done.
void run_develop_jobs(develop_worker_t* records, DEVELOP_JOB job, int32_t count);

// The band functions: every frame pixel of the record's rows, rows in
// order, pixels left to right.
void develop_evaluate_band(develop_worker_t& record);
void develop_tonemap_band(develop_worker_t& record);
// Writes the band's rows of the box average at the output size to the
// reduced buffer: each pixel the sum of its s x s develop-buffer values
// divided by s^2.
void develop_reduce_band(develop_worker_t& record);

// Writes a display or float colour as pixel x of an image row: 3 bytes blue
// first (each component times 255, truncated, clamped to 0..255), 6 bytes
// as 16-bit red first (times 65535, at most 65535), 12 bytes as floats red
// first.
void develop_store_pixel(uint8_t* row, int32_t x, int32_t bytes_per_pixel, const color3_t& color);
