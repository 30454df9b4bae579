// The scene archive: the scene written into a staging folder of its own with
// its bitmap paths pointing into the archive, then zipped with its mesh files
// and the bitmaps.

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/byte_progress.h"
#include "foundation/fs_path.h"
#include "foundation/os.h"
#include "foundation/own_files.h"
#include "foundation/path.h"
#include "foundation/process_lock.h"
#include "foundation/str.h"
#include "foundation/trace.h"
#include "foundation/zip.h"
#include "render/material/archive_bitmaps.h"
#include "render/material/map.h"
#include "render/material/map_places.h"
#include "render/material/material.h"
#include "render/scene/companion_files.h"
#include "render/scene/frame.h"
#include "render/scene/scene.h"
#include "render/scene/scene_maps.h"

namespace {

constexpr int32_t archive_level = 9;

// The staging folders, and the locks beside them that their archives hold
// while they run: "lvx_archive_<16 digits>" and the same with ".lock".
const own_name_c staging_name("lvx_archive_", 16, "");
const own_name_c staging_lock_name("lvx_archive_", 16, ".lock");

// What archives killed in the middle left in the temporary folder: a
// staging folder whose lock beside it is a file nobody holds. The folder
// goes while the lock is held here, then the lock, so that a clean-up
// killed half way leaves the rest to the next. A folder without a lock and
// a link of a staging folder's name stay.
void remove_left_staging(const std::string& temp) {
    staging_lock_name.remove_left(temp.c_str(), [&temp](const std::string& digits) {
        const std::filesystem::path folder = fs_path((temp + staging_name.with(digits)).c_str());
        std::error_code ignored;
        if (std::filesystem::symlink_status(folder, ignored).type() == std::filesystem::file_type::directory)
            std::filesystem::remove_all(folder, ignored);
    });
}

// The scene's staging folder under the system's temporary folder, named as
// the program names files. A lock beside it, taken first and held while the
// archive runs, tells the next archive of any process to leave it alone;
// the folder goes first at the end, then its lock.
class staging_folder_c {
public:
    staging_folder_c() {
        std::string temp;
        if (!temporary_folder(temp, why)) {
            if (!temp.empty()) why = "\"" + temp + "\": " + why;
            return;
        }
        separator = temp.back();
        remove_left_staging(temp);
        for (int attempt = 0; attempt < 16 && folder.empty(); ++attempt) {
            const std::string name = staging_name.fresh();
            const std::string lock_path = temp + name + ".lock";
            std::error_code error;
            if (!lock.take(lock_path.c_str(), 0))
                why = "\"" + lock_path + "\": " + os_last_error().words;
            else if (!std::filesystem::create_directory(fs_path((temp + name).c_str()), error))
                why = "\"" + temp + name + "\": " + (error ? error.message() : "it exists");
            else
                folder = temp + name;
            if (folder.empty()) lock.release();
        }
    }
    ~staging_folder_c() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(fs_path(folder.c_str()), ignored);
    }
    staging_folder_c(const staging_folder_c&) = delete;
    staging_folder_c& operator=(const staging_folder_c&) = delete;

    // Empty when none could be made: then reason says which and why.
    const std::string& path() const { return folder; }
    const std::string& reason() const { return why; }
    // The path of a file named name in the folder.
    std::string inside(const char* name) const { return folder + separator + name; }

private:
    process_lock_c lock;
    std::string folder;
    std::string why;
    char separator = '/';
};

// A mesh file of the staged scene and its name in the archive.
struct part_t {
    str_c path;
    str_c name;
    uint64_t size;
};

// The staging folder holds exactly the parts just written: for each frame
// those numbered from 00 up to the first that is missing.
std::vector<part_t> staged_parts(const std::string& staging, int32_t frame_count) {
    std::vector<part_t> parts;
    for (int32_t i = 0; i < frame_count; ++i) {
        const str_c prefix = lvx_frame_c::companion_prefix_of(staging.c_str(), i);
        for (int32_t j = 0;; ++j) {
            str_c path = companion_file_path(prefix.c_str(), j);
            std::error_code error;
            const uintmax_t size = std::filesystem::file_size(fs_path(path.c_str()), error);
            if (error) break;
            str_c name("frames\\%s", path_get_filename(path.c_str()).c_str());
            parts.push_back({std::move(path), std::move(name), uint64_t(size)});
        }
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

    const staging_folder_c staging_folder;
    const std::string& staging = staging_folder.path();
    zip_c zip;
    // The scene script and its meshes are in the archive; a bitmap that is
    // missing is a warning, and the rest of the archive still serves.
    bool whole_scene = true;
    if (staging.empty()) {
        log.error("Could not create a temporary folder... %s", staging_folder.reason().c_str());
    } else if (!zip.open(zip_path, ZIP_CREATE)) {
        log.error("Could not create .ZIP file... %s: %s", zip_path, zip.reason());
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
        const std::string script = staging_folder.inside("archive.lvx");
        bool saved = false;
        {
            // The script names each bitmap by its name in the archive, read
            // from the script's folder, and every other path as it stands;
            // then every map is as it was.
            map_places_c places;
            for_all_scene_maps(*this, [&](lvx_map_c& map) {
                places.keep(map);
                map.submap->folder.set(staging.c_str());
            });
            int32_t position = 0;
            for (lvx_map_c* map : maps) map->relocate_paths(archived, position, true);
            saved = save(script.c_str(), &log, SAVE_GEOMETRY_ALL);
        }

        if (saved) {
            log.printf(" ");
            log.printf("Deflating scene script...");
            if (!zip.add(script.c_str(), "scene.lvx", archive_level, nullptr)) {
                log.error("Could not add the scene script to the .ZIP file... %s: %s", zip_path, zip.reason());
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
                if (!zip.add(part.path.c_str(), part.name.c_str(), archive_level, nullptr, written)) {
                    log.error("Could not add %s to the .ZIP file... %s: %s", part.name.c_str(), zip_path, zip.reason());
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
            log.error("Could not complete the .ZIP file... %s: %s", zip_path, zip.reason());
        }
    }

    const bool ok = log.error_count == 0;
    log.printf(" ");
    log.done();
    return ok;
}
