#pragma once
// The map editor's preview of a submap as a job for a picture worker: made
// off the window thread, so the editor paints while it is drawn.

#include <cstdint>

#include "foundation/picture_worker.h"

class lvx_submap_c;

// Copies the submap now (on the thread that owns it): its settings, a
// bitmap's image shared, never copied, so the request costs the same for
// any picture. The job draws the copy with render_submap_preview into a
// size x size picture and hands it over.
picture_worker_c::job_t submap_picture_job(const lvx_submap_c& submap, int32_t size);
