#pragma once
// The post pipeline's program texts in the HAL's dialect: one vertex
// program for every full-screen pass (the HUD position through "scale",
// the texture coordinate passed on) and the overlay, bloom, adaptation and
// tonemap pixel programs. The tonemap's header carries the defines of
// tonemap_defines. The occlusion programs are Direct3D 10 only: the first
// takes "#define SAMPLES n" in its header, the blur "#define N_THRESHOLD".

extern const char* const post_header;
extern const char* const post_vertex;
extern const char* const post_overlay_pixel;
extern const char* const post_bloom_pixel;
extern const char* const post_adaptation_pixel;
extern const char* const post_tonemap_pixel;
extern const char* const post_ssao1_pixel;
extern const char* const post_ssao2_pixel;
