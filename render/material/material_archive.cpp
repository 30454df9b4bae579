// The material archive: a zip of the material file and every bitmap its
// active maps use, the script pointing at the bitmaps' names inside it.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "foundation/fs_path.h"
#include "foundation/path.h"
#include "foundation/trace.h"
#include "foundation/zip.h"
#include "render/material/archive_bitmaps.h"
#include "render/material/map.h"
#include "render/material/map_places.h"
#include "render/material/material.h"

namespace {

constexpr int32_t archive_level = 9;

// A name of our own in the temporary folder, so two archives written at
// once never share a script. Empty when the system names no usable folder:
// then why names it and says why.
std::string temporary_script_path(std::string& why) {
    std::string folder;
    if (!temporary_folder(folder, why)) {
        if (!folder.empty()) why = "\"" + folder + "\": " + why;
        return {};
    }
    std::random_device seed;
    char name[64];
    std::snprintf(name, sizeof name, "material_%08x%08x.lxm", unsigned(seed()), unsigned(seed()));
    return folder + name;
}

}  // namespace

void material_c::archive(const char* material_path, const char* zip_path, trace_c* log) {
    trace_null_c quiet;
    if (!log) log = &quiet;
    log->reset();
    log->printf("Quorvane LUMIVEXON");
    log->printf("Physically-based render engine");
    log->printf("Written by the Quorvane team");
    log->printf("Copyright (c) 2026 Quorvane");
    log->printf("www.example.com");
    log->printf(" ");
    log->printf("Archiving LUMIVEXON material");
    log->printf(" ");

    zip_c zip;
    if (!zip.open(zip_path, ZIP_CREATE)) {
        log->error("Could not create .ZIP file... %s: %s", zip_path, zip.reason());
        log->printf(" ");
        log->done();
        return;
    }

    log->printf("Gathering resources...");
    std::vector<str_c> paths;
    gather_map_paths(paths);
    archive_bitmaps_c bitmaps;
    // The files as their paths name them: on a file system that tells case
    // apart another case names another file. The bitmaps compare them
    // without case, so each file goes in once.
    std::vector<str_c> archive_names;  // one per gathered path
    for (const str_c& path : paths) {
        archive_names.emplace_back("maps/%s", bitmaps.entries[bitmaps.add(path.c_str())].name.c_str());
    }
    log->printf(" - %d bitmaps", int(paths.size()));
    log->printf(" ");
    log->printf("Saving material script...");

    std::string why;
    const std::string script = temporary_script_path(why);
    bool saved = false;
    {
        // The names go in through the restoring form of relocation, which
        // takes them from the list, so bitmaps sharing a file name keep one
        // each; they are read from the script's folder. Then every map is
        // as it was.
        map_places_c places;
        const str_c folder = path_get_directory(script.c_str());
        for_each_map([&](lvx_map_c& map) {
            places.keep(map);
            map.submap->folder = folder;
        });
        int32_t position = 0;
        relocate_map_paths(archive_names, position, true);
        str_c unsaved;
        saved = !script.empty() && save(script.c_str(), &unsaved) != 0;
        if (!script.empty() && !saved) why = "\"" + script + "\": " + unsaved.c_str();
    }

    log->printf(" ");
    log->printf("Deflating material script...");
    const str_c member = path_get_filename(material_path);
    const bool added = saved && zip.add(script.c_str(), member.c_str(), archive_level, nullptr);
    if (!saved)
        log->error("Could not write the material script... %s", why.c_str());
    else if (!added)
        log->error("Could not add the material script to the .ZIP file... %s: %s", zip_path, zip.reason());
    if (!script.empty()) std::remove(script.c_str());

    if (!added) {
        // A zip without the material would only mislead: the old file stays.
        zip.abandon();
    } else {
        bitmaps.deflate(zip, archive_level, *log);
        if (!zip.close()) log->error("Could not complete the .ZIP file... %s: %s", zip_path, zip.reason());
    }
    log->printf(" ");
    log->done();
}
