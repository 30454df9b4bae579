// The scene archive: the scene written into a staging folder of its own with
// its bitmap paths pointing into the archive, then zipped with its mesh files
// and the bitmaps.

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/byte_progress.h"
#include "foundation/str.h"
#include "foundation/trace.h"
#include "foundation/zip.h"
#include "render/material/archive_bitmaps.h"
#include "render/material/map.h"
#include "render/material/map_places.h"
#include "render/material/material.h"
#include "render/scene/frame.h"
#include "render/scene/scene.h"
#include "render/scene/scene_maps.h"

namespace {

constexpr int32_t archive_level = 9;

// A new folder under the system's temporary folder; empty when none can be
// made.
std::filesystem::path make_staging_folder() {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error || temp.empty()) return {};
    std::random_device seed;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "lvx_archive_%08x%08x", unsigned(seed()), unsigned(seed()));
        if (std::filesystem::create_directory(temp / name, error)) return temp / name;
    }
    return {};
}

// A mesh file of the staged scene and its name in the archive.
struct part_t {
    std::filesystem::path path;
    str_c name;
    uint64_t size;
};

// The staging folder holds exactly the parts just written: for each frame
// those numbered from 00 up to the first that is missing.
std::vector<part_t> staged_parts(const std::filesystem::path& staging, int32_t frame_count) {
    std::vector<part_t> parts;
    for (int32_t i = 0; i < frame_count; ++i)
        for (int32_t j = 0;; ++j) {
            const str_c file("frame_%03d_%02d.bin", int(i), int(j));
            std::filesystem::path path = staging / "frames" / file.c_str();
            std::error_code error;
            const uintmax_t size = std::filesystem::file_size(path, error);
            if (error) break;
            parts.push_back({std::move(path), str_c("frames\\%s", file.c_str()), uint64_t(size)});
        }
    return parts;
}

void write_banner(trace_c& log) {
    log.printf("Quorvane LUMIVEXON");
    log.printf("Physically-based render engine");
    log.printf("Written by the Quorvane team");
    log.printf("Copyright (c) 2026 Quorvane");
    log.printf("www.example.com");
    log.printf(" ");
    log.printf("Archiving LUMIVEXON scene");
    log.printf(" ");
}

}  // namespace

bool lvx_scene_c::archive(const char* zip_path, trace_c* trace) {
    trace_null_c quiet;
    trace_c& log = trace ? *trace : quiet;
    log.reset();
    write_banner(log);

    const std::filesystem::path staging = make_staging_folder();
    zip_c zip;
    // The scene script and its meshes are in the archive; a bitmap that is
    // missing is a warning, and the rest of the archive still serves.
    bool whole_scene = true;
    if (staging.empty()) {
        log.error("Could not create a temporary folder...");
    } else if (!zip.open(zip_path, ZIP_CREATE)) {
        log.error("Could not create .ZIP file...");
    } else {
        log.printf("Gathering resources...");
        // Every map the scene file names: its own (keyframes' included),
        // then its materials'.
        std::vector<lvx_map_c*> maps;
        for_all_filed_scene_maps(*this, [&maps](lvx_map_c& map) { maps.push_back(&map); });
        std::vector<str_c> gathered;
        for (const lvx_map_c* map : maps) map->gather_paths(gathered);
        archive_bitmaps_c bitmaps;
        std::vector<str_c> archived;  // one per gathered path
        for (const str_c& path : gathered) {
            // A map without a file keeps its empty path and packs nothing.
            if (path.empty())
                archived.emplace_back();
            else
                archived.emplace_back("maps/%s", bitmaps.entries[bitmaps.add(path.c_str())].name.c_str());
        }
        log.printf(" - %d bitmaps", int(gathered.size()));
        log.printf(" ");

        log.printf("Saving scene script...");
        const std::string script = (staging / "archive.lvx").string();
        bool saved = false;
        {
            // The script names each bitmap by its name in the archive, read
            // from the script's folder, and every other path as it stands;
            // then every map is as it was.
            map_places_c places;
            const std::string folder = staging.string();
            for_all_scene_maps(*this, [&](lvx_map_c& map) {
                places.keep(map);
                map.submap->folder.set(folder.c_str());
            });
            int32_t position = 0;
            for (lvx_map_c* map : maps) map->relocate_paths(archived, position, true);
            saved = save(script.c_str(), &log, SAVE_GEOMETRY_ALL);
        }

        if (saved) {
            log.printf(" ");
            log.printf("Deflating scene script...");
            if (!zip.add(script.c_str(), "scene.lvx", archive_level, nullptr)) {
                log.error("Could not add the scene script to the .ZIP file...");
                whole_scene = false;
            }

            const std::vector<part_t> parts = staged_parts(staging, frames.cnt());
            uint64_t bytes = 0;
            for (const part_t& part : parts) bytes += part.size;
            // By the bytes: a single big frame would otherwise sit at 0 %.
            byte_progress_c progress(log, bytes, "Deflating frames...");
            const auto written = [&progress](uint64_t done) { progress.add(done); };
            uint64_t planned = 0;
            for (const part_t& part : parts) {
                if (!zip.add(part.path.string().c_str(), part.name.c_str(), archive_level, nullptr, written)) {
                    log.error("Could not add %s to the .ZIP file...", part.name.c_str());
                    whole_scene = false;
                }
                planned += part.size;
                progress.reach(planned);
            }
            progress.finish();

            bitmaps.deflate(zip, archive_level, log);
        } else {
            whole_scene = false;
        }
        // A zip that lacks the scene or its meshes would only mislead: the
        // old file stays.
        if (!whole_scene) {
            zip.abandon();
        } else if (!zip.close()) {
            log.error("Could not complete the .ZIP file...");
        }
    }

    const bool ok = log.error_count == 0;
    if (!staging.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(staging, ignored);
    }
    log.printf(" ");
    log.done();
    return ok;
}
