#pragma once
// The shader set's program texts, in the HAL's dialect (one text for
// Direct3D 9 and 10, told apart by the HAL's "DX9"/"DX10" define).
// Reflections and the Fresnel angles are written through dot products,
// sines and cosines, and every helper inline. The BRDF pixel programs have
// a full form and, with brdf_subset_define in front of the header, a
// subset form for compilers that take neither sqrt, acos nor sampling at a
// chosen level (as Wine's): square roots as pow(x, 0.5), acos as a
// polynomial, the environment cube at the hardware's level and a parallax
// walk that runs all of its 64 samples (the full form's stops when it has
// met the map). Matrices are declared row_major: the engine holds
// them row by row, and Wine's Direct3D 10 compiler ignores the row-major
// packing flag.

// The define that selects the subset form.
extern const char* const brdf_subset_define;

// Headers: vertex input and interpolants. "Full" carries position, texture
// coordinates, normal, tangent, binormal and radiance-map coordinates, then
// wo and scrn (environment) or wo and wi (light); "short" position, texture
// coordinates and normal.
extern const char* const brdf_env_header;
extern const char* const brdf_light_header;
extern const char* const view_short_header;

// Vertex programs.
extern const char* const brdf_full_vertex;   // the environment pass and the full-input views
extern const char* const brdf_light_vertex;  // the per-light pass
extern const char* const view_short_vertex;  // decal and UV grid

// Pixel programs.
extern const char* const brdf_env_pixel;
extern const char* const brdf_light_pixel;
extern const char* const view_decal_pixel;
extern const char* const view_uvgrid_pixel;
extern const char* const view_stretch_pixel;
extern const char* const view_radmap_pixel;
extern const char* const view_matte_pixel;
