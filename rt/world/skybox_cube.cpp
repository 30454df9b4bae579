#include "rt/world/skybox_cube.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "foundation/image/img.h"
#include "foundation/trace.h"
#include "render/material/map.h"
#include "render/material/submap_bitmap.h"
#include "rt/world/env_file.h"
#include "rt/world/env_panorama.h"
#include "rt/world/env_prefilter.h"

namespace {

// Keeps the last line it is given, without its "error: " lead: why a read
// on a worker failed, told on the engine thread later.
class trace_last_c : public trace_c {
public:
    std::string last;

protected:
    void line(const char* text) override {
        constexpr char lead[] = "error: ";
        last = std::strncmp(text, lead, sizeof lead - 1) == 0 ? text + sizeof lead - 1 : text;
    }
};

// The block's values but the one whose id is left_out, in their order.
void append_values(std::string& text, const pblock_c& block, int32_t left_out = -1) {
    for (int32_t i = 0; i < block.value_count(); ++i) {
        if (block.value(i)->id == left_out) continue;
        const pdata_c& v = block.value(i)->value;
        switch (v.type()) {
        case PDATA_INT: text += std::to_string(v.get_int()); break;
        case PDATA_FLOAT: text += std::to_string(std::bit_cast<uint32_t>(v.get_float())); break;
        case PDATA_STRING: text += std::to_string(std::strlen(v.text())) + ":" + v.text(); break;
        default: break;
        }
        text += ' ';
    }
    text += '\n';
}

bool making_stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

bool names_env_file(const char* path) {
    char head[env_file_magic_size];
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    const bool magic = std::fread(head, 1, sizeof head, file) == sizeof head &&
                       std::memcmp(head, env_file_magic, sizeof head) == 0;
    std::fclose(file);
    return magic;
}

// The mean of each f x f block of from (RGB32F) into a panorama 1 / f its size.
img_c shrunk(const img_c& from, int32_t f) {
    img_c to(from.w() / f, from.h() / f, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
    const float* in = reinterpret_cast<const float*>(from.buf());
    float* out = reinterpret_cast<float*>(to.buf());
    if (!in || !out) return to;
    for (int32_t r = 0; r < to.h(); ++r) {
        for (int32_t c = 0; c < to.w(); ++c) {
            float* t = out + (size_t(r) * size_t(to.w()) + size_t(c)) * 3;
            for (int32_t y = 0; y < f; ++y) {
                const float* s = in + ((size_t(r) * f + y) * size_t(from.w()) + size_t(c) * f) * 3;
                for (int32_t x = 0; x < 3 * f; ++x) t[x % 3] += s[x];
            }
            for (int k = 0; k < 3; ++k) t[k] /= float(f * f);
        }
    }
    return to;
}

// Face after face, the s x s faces of small stretched bilinearly over the
// n x n faces of level (texel centres matched, edges clamped).
void stretch_level(const float* small, int32_t s, float* level, int32_t n) {
    const auto at = [&](int32_t face, int32_t i, int32_t j) {
        return small + ((size_t(face) * size_t(s) + size_t(i)) * size_t(s) + size_t(j)) * 3;
    };
    const auto place = [&](int32_t k, int32_t& low, int32_t& high, float& t) {
        const float x = std::clamp((float(k) + 0.5f) * float(s) / float(n) - 0.5f, 0.0f, float(s - 1));
        low = int32_t(x);
        high = std::min(low + 1, s - 1);
        t = x - float(low);
    };
    for (int32_t face = 0; face < 6; ++face) {
        for (int32_t i = 0; i < n; ++i) {
            int32_t i0, i1, j0, j1;
            float ti, tj;
            place(i, i0, i1, ti);
            for (int32_t j = 0; j < n; ++j, level += 3) {
                place(j, j0, j1, tj);
                for (int k = 0; k < 3; ++k) {
                    const float top = at(face, i0, j0)[k] * (1 - tj) + at(face, i0, j1)[k] * tj;
                    const float bottom = at(face, i1, j0)[k] * (1 - tj) + at(face, i1, j1)[k] * tj;
                    level[k] = top * (1 - ti) + bottom * ti;
                }
            }
        }
    }
}

// The levels of a first size n0 >= 32 into cube (RGB32F, full chain). Level
// 0 reads the panorama at the cube's own size. The blurred levels average
// the whole panorama per texel, a cost growing with the fourth power of the
// size; their lobes are wider than the texels of a 16-texel face, so each
// is made at most that size from the panorama shrunk to 128 x 64 (64 x 32
// past roughness 20, whose lobes are wider still) and stretched to its own.
bool prefilter_cube(const img_c& panorama, int32_t n0, img_c& cube, const std::atomic<bool>* stop) {
    constexpr int32_t blurred_size = 16;
    if (!cube.create(n0, n0, OZMSDK_IMG_FORMAT_RGB32F, 0, 32)) return false;
    const img_c fine = shrunk(panorama, n0 / 32), coarse = shrunk(fine, 2);
    if (!fine.buf() || !coarse.buf()) return false;
    std::vector<float> small;
    float* level = reinterpret_cast<float*>(cube.buf());
    for (const env_level_t& l : env_levels(n0)) {
        if (making_stopped(stop)) return false;
        const size_t floats = size_t(18) * size_t(l.size) * size_t(l.size);
        if (l.roughness == 0) {
            env_prefilter_level(panorama, l.size, 0, level, stop);
        } else {
            const int32_t s = std::min(l.size, blurred_size);
            small.assign(size_t(18) * size_t(s) * size_t(s), 0.0f);
            env_prefilter_level(l.roughness <= 20 ? fine : coarse, s, l.roughness, small.data(), stop);
            stretch_level(small.data(), s, level, l.size);
        }
        level += floats;
    }
    return !making_stopped(stop);
}

}  // namespace

int32_t skybox_cube_size(int32_t width) {
    const uint32_t quarter = uint32_t(std::max(width / 4, 1));
    return std::clamp(int32_t(std::bit_floor(quarter)), skybox_cube_min_size, skybox_cube_max_size);
}

skybox_cube_key_t skybox_cube_key(const lvx_map_c& map) {
    skybox_cube_key_t key;
    const lvx_submap_c& submap = *map.submap;
    if (const auto* bitmap = dynamic_cast<const lvx_submap_bitmap_c*>(&submap)) key.path = bitmap->file_path().c_str();
    if (!key.path.empty()) os_file_stamp(key.path.c_str(), key.file);
    key.settings = std::to_string(map.kind) + " " + std::to_string(submap.type_id()) + "\n";
    append_values(key.settings, map.factor_block);
    append_values(key.settings, map.resource_block);
    // The path is the key's own: told apart by the file it names.
    for (int32_t b = 0; b < submap.block_count(); ++b)
        append_values(key.settings, submap.blocks[b],
                      submap.type_id() == SUBMAP_BITMAP && b == SUBMAP_BLOCK_KIND ? BITMAP_PATH : -1);
    return key;
}

std::unique_ptr<lvx_map_c> skybox_map_copy(const lvx_map_c& map) {
    auto copy = std::make_unique<lvx_map_c>(map.kind);
    copy->factor_block.copy_values(map.factor_block);
    copy->resource_block.copy_values(map.resource_block);
    copy->create_submap(map.submap->type_id());
    // The values alone: a bitmap's own copy would take its picture too.
    copy->submap->lvx_submap_c::copy_from(*map.submap);
    return copy;
}

SKYBOX_CUBE_OUTCOME skybox_cube_make(lvx_map_c& map, img_c& cube, std::string& why, const std::atomic<bool>* stop) {
    cube.destroy();
    trace_last_c log;
    const skybox_cube_key_t key = skybox_cube_key(map);
    const char* path = key.path.c_str();
    const auto short_of_memory = [&] {
        why = "out of memory for \"" + key.path + "\"";
        cube.destroy();
        return SKYBOX_CUBE_SHORT_OF_MEMORY;
    };
    if (map.submap->type_id() != SUBMAP_BITMAP || key.path.empty()) {
        why = "the environment map names no file";
        return SKYBOX_CUBE_FAILED;
    }
    if (names_env_file(path)) {
        bool no_memory = false;
        if (!env_file_read(path, cube, &log, stop, &no_memory)) {
            why = making_stopped(stop) ? "stopped" : log.last;
            return no_memory ? SKYBOX_CUBE_SHORT_OF_MEMORY : SKYBOX_CUBE_FAILED;
        }
    } else {
        auto& bitmap = static_cast<lvx_submap_bitmap_c&>(*map.submap);
        bool no_memory = false;
        if (!bitmap.load_image(nullptr, &log, &no_memory)) {
            if (no_memory) return short_of_memory();
            why = "the environment picture \"" + key.path + "\" cannot be loaded";
            return SKYBOX_CUBE_FAILED;
        }
        // The decoders run to the end; a making no longer wanted ends here.
        if (making_stopped(stop)) {
            why = "stopped";
            return SKYBOX_CUBE_FAILED;
        }
        const int32_t n0 = skybox_cube_size(bitmap.image().w());
        img_c panorama;
        if (!panorama.create(4 * n0, 2 * n0, OZMSDK_IMG_FORMAT_RGB32F)) return short_of_memory();
        // At the real-time scale of power 100, as the generator writes it;
        // the sky box's own "Power" scales it when drawn.
        env_resample(map, env_radiance_scale(100), panorama, stop);
        if (!prefilter_cube(panorama, n0, cube, stop)) {
            if (!making_stopped(stop)) return short_of_memory();
            why = "stopped";
            cube.destroy();
            return SKYBOX_CUBE_FAILED;
        }
    }
    if (!cube.convert(OZMSDK_IMG_FORMAT_RGBA32F)) return short_of_memory();
    return SKYBOX_CUBE_MADE;
}
