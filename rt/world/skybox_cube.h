#pragma once
// The sky box's environment cube: what it is made of and how. The "env"
// map names either an environment file (env_file.h), read as it stands, or
// a picture, prefiltered here into the levels of such a file with a first
// level as fine as the picture.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/os.h"

class img_c;
class lvx_map_c;

// First levels a picture is prefiltered at: at least 32, which gives the
// six levels up to roughness 100 the material shaders pick from; at most
// 512, a cube of 33 MB in RGBA32F with its levels (every device takes it).
constexpr int32_t skybox_cube_min_size = 32;
constexpr int32_t skybox_cube_max_size = 512;

// The first level for a picture `width` texels wide: a quarter of the width
// (a face spans a quarter turn of the panorama) rounded down to a power of
// two, kept within the two sizes above.
int32_t skybox_cube_size(int32_t width);

// What a cube is made of: the file the map names, by its path and the
// file's stamp (its identity where the system tells it, its last write time
// to the file system's own step, finer than a second, and its size); and
// the map's other values, which change what it samples. Equal keys make
// equal cubes. The identity alone does not name a file: a deleted file's
// volume and index go to the next one made (POSIX, FAT, volumes without a
// serial), so the path stays in the key.
struct skybox_cube_key_t {
    std::string path;      // as the map names it
    os_file_stamp_t file;  // every field -1 when the file cannot be seen
    std::string settings;  // the map's values but the path
    bool operator==(const skybox_cube_key_t& other) const = default;
};
skybox_cube_key_t skybox_cube_key(const lvx_map_c& map);

// A copy of map's values without its picture, for a worker to load its own.
std::unique_ptr<lvx_map_c> skybox_map_copy(const lvx_map_c& map);

// How a making ended. A file that failed is not tried again until it
// changes; one short of memory is, at the next build that asks for it.
enum SKYBOX_CUBE_OUTCOME : int32_t { SKYBOX_CUBE_MADE, SKYBOX_CUBE_FAILED, SKYBOX_CUBE_SHORT_OF_MEMORY };

// The cube of the file map names, RGBA32F with its full mip chain: an
// environment file as it stands; a picture loaded into map and prefiltered
// with the first level skybox_cube_size of its width. Otherwise the reason
// in why: failed when the file cannot be read or stop is set, short of
// memory when memory runs out.
SKYBOX_CUBE_OUTCOME skybox_cube_make(lvx_map_c& map, img_c& cube, std::string& why, const std::atomic<bool>* stop);
