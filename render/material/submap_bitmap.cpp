#include "render/material/submap_bitmap.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/path.h"
#include "foundation/trace.h"
#include "render/material/bitmap_image.h"
#include "render/material/bitmap_path.h"
#include "render/material/bitmap_read.h"
#include "render/material/map_editor.h"
#include "render/scene/scene_explorers.h"

lvx_submap_bitmap_c::lvx_submap_bitmap_c() {
    pnotifier_c* listener = this;
    blocks[SUBMAP_BLOCK_KIND].create(
        "image", "Bitmap resource", this,
        {PBLOCK_TAG_BEGIN,
         BITMAP_PATH, "Path", "Image path", PDATA_STRING,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_PICK_OPEN, -1, PBLOCK_CTRL_EDIT, -1,
             lvx_scene_explorers.bitmap_path, L"Select a bitmap",
             PBLOCK_TAG_DEFAULT, "", PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         BITMAP_MODE_VALUE, "Mode", "Image mode", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 4, "RGB color", "Grayscale", "Alpha channel", "Local normal map",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         BITMAP_INTERPOLATION, "Interpolation", "Interpolation type", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 2, "Bilinear interpolation", "No interpolation",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    img_c placeholder;
    bitmap_make_placeholder(placeholder);
    set_image(std::move(placeholder), 1.0f, false);
}

// Whatever was kept under this id (a preview, an uploaded texture) must not
// be taken for another image later.
lvx_submap_bitmap_c::~lvx_submap_bitmap_c() {
    drop_pick();
    renew();
}

namespace {

// Why a picked file was refused: the lines for the editor and the log, kept
// on the read's thread for the window thread.
class refusal_c : public trace_c {
public:
    void warning(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        str_c line;
        line.vprintf(format, args);
        va_end(args);
        lines.emplace_back(line.c_str());
    }
    std::vector<std::string> lines;
};

}  // namespace

// A picked file's read. The read's thread fills in the picture; owner and
// the rest are the window thread's.
struct lvx_submap_bitmap_c::pick_t {
    lvx_submap_bitmap_c* owner;  // null once the submap no longer waits for this read
    str_c path;  // as picked
    str_c file;  // what it names, read from the map's folder when relative
    img_c image;
    float luminance = 1.0f;
    bool read = false;
    std::vector<std::string> why;

    void run() {
        refusal_c refusal;
        read = bitmap_read_image(file.c_str(), image, luminance, &refusal);
        why = std::move(refusal.lines);
        if (!read && why.empty()) why.emplace_back("The file could not be read.");
    }
};

void lvx_submap_bitmap_c::drop_pick() {
    if (!pick) return;
    pick->owner = nullptr;
    pick.reset();
}

bool lvx_submap_bitmap_c::load_image(const char* path, trace_c* logger, bool* out_of_memory) {
    // Copied first: path may be the "Path" text itself.
    const str_c text("%s", path ? path : blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH));
    if (!path) accepted_path = text;
    const str_c file = path ? text : bitmap_file_path(text.c_str(), folder.c_str());
    img_c read;
    float luminance = 1.0f;
    const bool read_whole = bitmap_load_image(file.c_str(), read, luminance, logger, out_of_memory);
    set_image(std::move(read), luminance, read_whole);
    return loaded;
}

void lvx_submap_bitmap_c::set_image(img_c&& made, float luminance, bool from_file) {
    drop_pick();
    renew();
    picture = std::make_shared<const img_c>(std::move(made));
    max_luminance = luminance;
    loaded = from_file;
}

void lvx_submap_bitmap_c::notify(pblock_c* block, int32_t id) {
    if (block == &blocks[SUBMAP_BLOCK_KIND] && id == BITMAP_PATH) take_path();
    lvx_submap_c::notify(block, id);
}

void lvx_submap_bitmap_c::take_path() {
    // A newer pick: an older read's picture no longer lands here.
    drop_pick();
    const str_c picked("%s", blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH));
    if (picked.empty()) {
        load_image();
        return;
    }
    auto read = std::make_shared<pick_t>();
    read->owner = this;
    read->path = picked;
    read->file = bitmap_file_path(picked.c_str(), folder.c_str());
    pick = read;
    // The read holds its pick, the arrival finds whether anyone waits for it.
    if (bitmap_read_elsewhere([read] { read->run(); },
                              [read] {
                                  if (read->owner) read->owner->take_pick(*read, true);
                              }))
        return;
    read->run();
    take_pick(*read, false);
}

void lvx_submap_bitmap_c::take_pick(pick_t& read, bool late) {
    drop_pick();
    pblock_c& own = blocks[SUBMAP_BLOCK_KIND];
    std::string reasons;
    for (const std::string& line : read.why) {
        if (trace_c* log = bitmap_default_log()) log->warning("%s", line.c_str());
        reasons.append(line).append("\n");
    }
    if (read.read) {
        set_image(std::move(read.image), read.luminance, true);
        accepted_path = read.path;
    } else {
        own.set_text(BITMAP_PATH, accepted_path.c_str());
        own.refresh_control(BITMAP_PATH);
    }
    const bool told = !read.read && editor;
    if (told) editor->refuse_image(read.path.c_str(), reasons.c_str());
    if (!late) return;  // the pick's notify goes on from here
    lvx_submap_c::notify(&own, BITMAP_PATH);
    if (const auto& arrived = bitmap_reader().arrived)
        arrived(*this, read.read || told ? nullptr : read.path.c_str(), reasons.c_str());
}

str_c lvx_submap_bitmap_c::get_display_name() const {
    const char* path = blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH);
    return *path ? path_get_filename(path) : str_c("Bitmap");
}

void lvx_submap_bitmap_c::copy_from(const lvx_submap_c& other) {
    drop_pick();
    renew();
    const auto* bitmap = dynamic_cast<const lvx_submap_bitmap_c*>(&other);
    if (bitmap) {
        picture = bitmap->picture;
        max_luminance = bitmap->max_luminance;
        loaded = bitmap->loaded;
    }
    lvx_submap_c::copy_from(other);
    // A copy made while a picked file is read holds the picture before the
    // pick: with the path of that picture.
    if (bitmap && bitmap->pick) blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, bitmap->accepted_path.c_str());
    accepted_path.set(blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH));
}

bool lvx_submap_bitmap_c::expand_path(const char* folder) {
    pblock_c& own = blocks[SUBMAP_BLOCK_KIND];
    str_c expanded;
    if (!bitmap_expand_path(own.text(BITMAP_PATH), folder, expanded)) return false;
    own.set_text(BITMAP_PATH, expanded.c_str());
    own.refresh_control(BITMAP_PATH);
    load_image();
    return true;
}

str_c lvx_submap_bitmap_c::file_path() const {
    return bitmap_file_path(blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH), folder.c_str());
}

void lvx_submap_bitmap_c::set_place(const char* path, const char* last_read, const char* place) {
    pblock_c& own = blocks[SUBMAP_BLOCK_KIND];
    own.set_text(BITMAP_PATH, path);
    own.refresh_control(BITMAP_PATH);
    accepted_path.set(last_read);
    folder.set(place);
}

void lvx_submap_bitmap_c::set_folder(const char* place) {
    const str_c before = file_path();
    lvx_submap_c::set_folder(place);
    if (std::strcmp(before.c_str(), file_path().c_str()) != 0) load_image();
}

bool lvx_submap_bitmap_c::rebase_path(const char* place) {
    pblock_c& own = blocks[SUBMAP_BLOCK_KIND];
    const str_c rebased = bitmap_rebased_path(own.text(BITMAP_PATH), folder.c_str(), place);
    if (std::strcmp(rebased.c_str(), own.text(BITMAP_PATH)) != 0) {
        // A way longer than the row holds: the file whole, else the path
        // keeps naming it from the old folder.
        if (!own.set_text(BITMAP_PATH, rebased.c_str()) && !own.set_text(BITMAP_PATH, file_path().c_str()))
            return false;
        own.refresh_control(BITMAP_PATH);
    }
    // While a picked file is read, the path before it is another.
    accepted_path = bitmap_rebased_path(accepted_path.c_str(), folder.c_str(), place);
    return lvx_submap_c::rebase_path(place);
}

void lvx_submap_bitmap_c::evaluate(lvx_thread_c*, const ray_query_c*, const ray_hit_t*, const double uv[2],
                                   color3_t& out, bool scalar) const {
    const pblock_c& own = blocks[SUBMAP_BLOCK_KIND];
    bitmap_lookup(*picture, uv[0], uv[1], own.get_int(BITMAP_MODE_VALUE), own.get_int(BITMAP_INTERPOLATION) == BITMAP_NEAREST,
                  scalar, out);
}

bool lvx_submap_bitmap_c::is_normal_map() const {
    return blocks[SUBMAP_BLOCK_KIND].get_int(BITMAP_MODE_VALUE) == BITMAP_MODE_NORMAL_MAP;
}

void lvx_submap_bitmap_c::gather_paths(std::vector<str_c>& paths) const { paths.push_back(file_path()); }

void lvx_submap_bitmap_c::relocate_paths(const std::vector<str_c>& paths, int32_t& position, bool restore) {
    pblock_c& own = blocks[SUBMAP_BLOCK_KIND];
    if (!restore) {
        own.set_text(BITMAP_PATH, bitmap_archive_path(own.text(BITMAP_PATH)).c_str());
        own.refresh_control(BITMAP_PATH);
    } else if (position >= 0 && size_t(position) < paths.size()) {
        own.set_text(BITMAP_PATH, paths[size_t(position)].c_str());
        own.refresh_control(BITMAP_PATH);
    }
    ++position;
}

void lvx_submap_bitmap_c::reload() { notify(&blocks[SUBMAP_BLOCK_KIND], BITMAP_PATH); }
