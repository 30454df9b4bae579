#pragma once
// Prefiltering a latitude-longitude panorama into the levels of a cube map
// (the content of the environment file). The panorama is an RGB32F image of
// W = 4 N0 columns and H = 2 N0 rows: row r spans the polar angle r pi / H
// to (r + 1) pi / H from +Z, column c the azimuth c 2 pi / W to
// (c + 1) 2 pi / W from +X toward +Y.

#include <atomic>
#include <cstdint>
#include <vector>

class img_c;

// Direction of face `face` (Direct3D cube-face order and orientation) of
// size n at row i, column j and position (a, b) inside the texel (0.5, 0.5
// for its centre), normalised.
void env_face_direction(int32_t face, int32_t n, int32_t i, int32_t j, double a, double b, double dir[3]);

// One face of one level: n x n RGB texels written to out. Roughness 0 reads
// the panorama texel under each of 4 x 4 positions per texel and averages
// them; above 0 each texel's direction d averages the whole panorama,
// weighted by (d . e)^exponent over the texel centres e facing d (by d . e
// itself at roughness 100), the exponent that of the roughness. A set stop
// ends it between rows, the rest of the face left as it was.
void env_prefilter_face(const img_c& panorama, int32_t face, int32_t n, int32_t roughness, float* out,
                        const std::atomic<bool>* stop = nullptr);

// All six faces of a level into level (6 n n RGB texels, faces in order),
// one thread per face; returns once all six are done (or stopped).
void env_prefilter_level(const img_c& panorama, int32_t n, int32_t roughness, float* level,
                         const std::atomic<bool>* stop = nullptr);

// The levels of a file made with first size n0: sizes n0, n0 >> 1, ..., 1,
// roughness 0 first, then 20 more per level up to 100. None for n0 <= 0.
struct env_level_t {
    int32_t size;
    int32_t roughness;
};
std::vector<env_level_t> env_levels(int32_t n0);
