#pragma once
// The shader texts of the engine's own drawing, in the HAL's dialect (one
// text for Direct3D 9 and 10, told apart by the HAL's "DX9" define).
// Matrices are declared row_major, as the engine holds them, whatever
// packing a compiler defaults to.

// "ozm_color": the position through mvp, every pixel the colour col.
extern const char* const engine_color_vertex;
extern const char* const engine_color_fragment;
// "ozm_zpass0" and, with OPACMAP defined, "ozm_zpass1": the view-space
// normal mapped to 0..1 in red, green and blue and the view depth in alpha;
// with OPACMAP a pixel whose opacity map reads below 0.5 is discarded.
extern const char* const engine_zpass_header;
extern const char* const engine_zpass_vertex;
extern const char* const engine_zpass_fragment;
