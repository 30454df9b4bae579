#pragma once
// The sky's preview as a job for a picture worker: a panel's picture of the
// sky made off the window thread.

#include <cstdint>

#include "foundation/picture_worker.h"

class lvx_sky_c;

// Copies the sky's settings now (on the thread that owns the sky); the job
// renders the copy into a size x size picture, in large blocks first, then
// at the sky's preview quality, each handed over with the overlay.
picture_worker_c::job_t sky_picture_job(const lvx_sky_c& sky, int32_t size);
