#pragma once
// One image sample from its film position to the frame: the camera ray, the
// kernel, the auxiliary channels the render writes, and the finished count.

struct pixel_sample_t;
class lvx_thread_c;

void render_sample(lvx_thread_c& worker, pixel_sample_t& sample);
