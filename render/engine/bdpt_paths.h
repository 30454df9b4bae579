#pragma once
// The bidirectional kernel's "Paths" setting: which kinds of contribution
// reach the image, so a render can split its light into the directly seen
// emitters, direct and indirect light. Any value outside the list admits
// nothing.

#include <cstdint>

enum BDPT_PATHS : int32_t {
    BDPT_PATHS_FULL = 0,
    BDPT_PATHS_EMITTERS = 1,
    BDPT_PATHS_DIRECT = 2,
    BDPT_PATHS_INDIRECT = 3,
};

// The number of vertices after which a subpath stops.
inline int32_t bdpt_depth_limit(int32_t paths) {
    if (paths == BDPT_PATHS_EMITTERS) return 1;
    if (paths == BDPT_PATHS_DIRECT) return 2;
    return 1000;
}

// The light the eye subpath met by itself after `length` scattering vertices.
inline bool bdpt_admits_eye_hit(int32_t paths, int32_t length) {
    switch (paths) {
    case BDPT_PATHS_FULL: return true;
    case BDPT_PATHS_EMITTERS: return length == 0;
    case BDPT_PATHS_DIRECT: return length <= 1;
    case BDPT_PATHS_INDIRECT: return length >= 2;
    default: return false;
    }
}

// Eye vertex `index` joined to the light's start, or light vertex `index`
// projected onto the film.
inline bool bdpt_admits_vertex(int32_t paths, int32_t index) {
    switch (paths) {
    case BDPT_PATHS_FULL: return true;
    case BDPT_PATHS_DIRECT: return index == 0;
    case BDPT_PATHS_INDIRECT: return index >= 1;
    default: return false;
    }
}

// Eye vertices joined to light vertices.
inline bool bdpt_admits_joins(int32_t paths) { return paths == BDPT_PATHS_FULL || paths == BDPT_PATHS_INDIRECT; }
