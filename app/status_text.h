#pragma once
// The status bar's statistics of a running render as text: render time,
// passes, samples and efficiency. Kept apart from the window so the
// wording can be checked without one.

#include <cstddef>
#include <cstdint>

#include "render/engine/render_stats.h"

// What the host is doing, in the status bar's first text until the next
// statistics: a frame buffer being made or emptied before a render, a sync
// of the display under way, an autosave the user forced and worker 0 has
// not come to yet, an autosave under way; and the commands the host's
// develop thread carries out once the image is free (a save or a sync may
// hold it for seconds): Sync, the info tag and the histogram switched.
inline constexpr const char* LX_STATUS_MAKING_FRAME = "Making the frame buffer...";
inline constexpr const char* LX_STATUS_SYNCING = "Syncing the image...";
inline constexpr const char* LX_STATUS_AUTOSAVE_PENDING = "Autosave pending...";
inline constexpr const char* LX_STATUS_AUTOSAVING = "Auto-saving...";
inline constexpr const char* LX_STATUS_SYNC_PENDING = "Sync pending...";
inline constexpr const char* LX_STATUS_INFOTAG_PENDING = "Info tag pending...";
inline constexpr const char* LX_STATUS_HISTOGRAM_PENDING = "Histogram pending...";
// A Stop given while a render runs, until the stopped render's figures.
inline constexpr const char* LX_STATUS_STOPPING = "Stopping the render...";

// Room of each text with its terminator; every figure an int32 or uint64
// can carry fits, so nothing is ever cut.
inline constexpr size_t LX_STATUS_TEXT_SIZE = 64;

struct lx_status_texts_t {
    char render_time[LX_STATUS_TEXT_SIZE];  // "Rendertime:  01h 02m 05s"
    char passes[LX_STATUS_TEXT_SIZE];       // "Passes:  150.0 :: 8.2"
    char samples[LX_STATUS_TEXT_SIZE];      // "Samples:  1000.00 K" or "Samples:  1.00 M"
    char efficiency[LX_STATUS_TEXT_SIZE];   // "Efficiency:  1.25"
};

// The texts for the host's figures and the samples it counted since the
// frame was made. A negative elapsed time shows as zero.
lx_status_texts_t lx_status_texts(const render_stats_t& stats, uint64_t samples);
