#pragma once
// The image-file kind of submap: an image kept in memory for the life of
// the submap (the placeholder when there is none), looked up with
// wrap-around addressing as colour, grey, alpha or a normal map. The image
// is never changed in place, only replaced: copies of the submap and the
// map editor's preview jobs share it, on any thread, without copying it.

#include <memory>

#include "foundation/image/img.h"
#include "render/material/submap.h"

class trace_c;

// Values of the "image" block (block 2).
enum BITMAP_IMAGE_VALUE : int32_t { BITMAP_PATH = 0, BITMAP_MODE_VALUE = 1, BITMAP_INTERPOLATION = 2 };
enum BITMAP_INTERPOLATION_TYPE : int32_t { BITMAP_BILINEAR = 0, BITMAP_NEAREST = 1 };

class lvx_submap_bitmap_c : public lvx_submap_c {
public:
    lvx_submap_bitmap_c();
    ~lvx_submap_bitmap_c() override;

    // A new "Path" typed in or picked loads it, through the installed
    // reader off the window thread (bitmap_read.h): the image stays until
    // the file's picture arrives, unless a newer pick, a load or the end of
    // this submap comes first. A file that does not load leaves "Path" and
    // the image as they were, and the editor, when there is one, and the
    // default texture log hear why. An emptied "Path" shows the placeholder.
    void notify(pblock_c* block, int32_t id) override;
    bool reading() const override { return pick != nullptr; }
    // "Bitmap", or the file name of the path.
    str_c get_display_name() const override;
    // The image (shared) and the values of another bitmap.
    void copy_from(const lvx_submap_c& other) override;
    // A relative "Path" put below folder, then loaded.
    bool expand_path(const char* folder) override;
    void set_folder(const char* place) override;
    bool rebase_path(const char* place) override;
    bool load() override { return load_image(); }
    int32_t get_width() const override { return picture->w(); }
    int32_t get_height() const override { return picture->h(); }
    int32_t get_format() const override { return picture->format; }
    void evaluate(lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit, const double uv[2],
                  color3_t& out, bool scalar) const override;
    float get_max_luminance() const override { return max_luminance; }
    bool is_normal_map() const override;
    void gather_paths(std::vector<str_c>& paths) const override;
    // Without restore "Path" becomes the image's name inside a material
    // archive; with it, paths[position] again (a position outside the list
    // leaves "Path" alone). position moves on by one either way.
    void relocate_paths(const std::vector<str_c>& paths, int32_t& position, bool restore) override;
    void reload() override;

    int32_t block_count() const override { return 3; }
    int32_t type_id() const override { return SUBMAP_BITMAP; }

    // The file "Path" names, read from the submap's folder.
    str_c file_path() const;
    // "Path" as last read: while a picked file is read, the one before it,
    // which a refusal puts back.
    const str_c& last_read_path() const { return accepted_path; }
    // "Path", the path last read and the folder they are read from, as a
    // place kept before (map_places_c); nothing is read.
    void set_place(const char* path, const char* last_read, const char* place);
    // Loads path as it stands, or the file "Path" names when null. False,
    // with the placeholder in place, when there is nothing usable; why goes
    // to logger, or to the default texture log (bitmap_image.h), and
    // whether the read ran out of memory to out_of_memory.
    bool load_image(const char* path = nullptr, trace_c* logger = nullptr, bool* out_of_memory = nullptr);

    // Never empty: the placeholder when nothing is loaded.
    const img_c& image() const { return *picture; }
    // Replaces the image under a new id, as a load does; a picked file
    // still being read no longer lands here.
    void set_image(img_c&& made, float luminance, bool from_file);

    float max_luminance = 1.0f;
    bool loaded = false;  // image holds the file of the last load, not the placeholder

private:
    struct pick_t;
    void take_path();
    // The picked file's read, come back: its picture in place, or refused.
    // late: after the pick's own notify (a read off the window thread).
    void take_pick(pick_t& read, bool late);
    void drop_pick();
    std::shared_ptr<const img_c> picture;
    std::shared_ptr<pick_t> pick;  // the picked file being read, if any
    str_c accepted_path;  // "Path" as last read, to return to when a new one is refused
};
