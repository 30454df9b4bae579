#pragma once
// The shader set's program texts, in the HAL's dialect (one text for
// Direct3D 9 and 10, told apart by the HAL's "DX9"/"DX10" define). Square
// roots are written as pow(x, 0.5), reflections and the Fresnel angles
// through dot products, sines and cosines, and every helper inline: what
// the compilers of every back end accept. Matrices are declared row_major:
// the engine holds them row by row, and Wine's Direct3D 10 compiler ignores
// the row-major packing flag.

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
