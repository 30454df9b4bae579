/*
 * Holds the submap kind-name table and the base submap's shared behaviour. The constructor fills
 * block slots 0 and 1 with the "uvw" and "rgb" parameter blocks and makes the submap the listener
 * of every value. notify then turns any value change into a preview refresh on the attached
 * editor. Names convert both ways: an id gives its table entry, and text gives one of the six
 * procedural kinds, with the bitmap kind otherwise. The resource virtuals are no-op defaults for
 * kinds that read no file: loading succeeds, paths stay untouched and only folder is stored.
 */
#include "render/material/submap.h"

#include <cctype>

#include "foundation/image/img_format.h"
#include "render/material/map_editor.h"

namespace {

// This table is indexed by SUBMAP_TYPE, so its eight entries must stay in the enum's order 0..7.
const char* const type_names[] = {"bitmap", "ramp", "checker", "noise", "rotation", "gradient", "dirt", "colorgen"};

// Compares character by character after tolower. The unsigned char cast keeps negative char values
// out of tolower. Both pointers are dereferenced, so callers pass non-null text.
bool equal_ignoring_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // This is true only when both strings end together: "check" against "checker" stops with 'e'
    // against '\0' and fails.
    return *a == *b;
}

void create_uvw_block(pblock_c& block, lvx_submap_c* owner) {
    // The owner is converted to its pnotifier_c base up front, so every listener entry in the tag
    // list carries the notifier subobject's address.
    pnotifier_c* listener = owner;
    // There are four labelled rows of U/V/W values. Flip uses check boxes, off by default. Offset
    // uses spinners in [-1,1], default 0. Tile is in [0.01,5000], default 1, and its lower bound
    // keeps a factor off zero. Angle is in [-360,360] with step 0.1. Last comes Warp, a
    // three-entry combo whose index 0 is the latitude-longitude default.
    block.create("uvw", "UVW modifiers", owner,
                 {PBLOCK_TAG_BEGIN,
                  PBLOCK_TAG_LABEL, "Flip",
                  UVW_FLIP_U, "Flip U", "Flip U", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  UVW_FLIP_V, "Flip V", "Flip V", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  UVW_FLIP_W, "Flip W", "Flip W", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_LABEL, "Offset",
                  UVW_OFFSET_U, "Offset U", "Offset U", PDATA_FLOAT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_RANGE, -1.0, 1.0, PBLOCK_TAG_STEP, 0.01,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  UVW_OFFSET_V, "Offset V", "Offset V", PDATA_FLOAT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_RANGE, -1.0, 1.0, PBLOCK_TAG_STEP, 0.01,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  UVW_OFFSET_W, "Offset W", "Offset W", PDATA_FLOAT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_RANGE, -1.0, 1.0, PBLOCK_TAG_STEP, 0.01,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_LABEL, "Tile",
                  UVW_TILE_U, "Tile U", "Tile U", PDATA_FLOAT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 1.0, PBLOCK_TAG_RANGE, 0.01, 5000.0, PBLOCK_TAG_STEP, 0.01,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  UVW_TILE_V, "Tile V", "Tile V", PDATA_FLOAT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 1.0, PBLOCK_TAG_RANGE, 0.01, 5000.0, PBLOCK_TAG_STEP, 0.01,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  UVW_TILE_W, "Tile W", "Tile W", PDATA_FLOAT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 1.0, PBLOCK_TAG_RANGE, 0.01, 5000.0, PBLOCK_TAG_STEP, 0.01,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_LABEL, "Angle",
                  UVW_ANGLE_U, "Angle U", "Angle U", PDATA_FLOAT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_RANGE, -360.0, 360.0, PBLOCK_TAG_STEP, 0.1,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  UVW_ANGLE_V, "Angle V", "Angle V", PDATA_FLOAT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_RANGE, -360.0, 360.0, PBLOCK_TAG_STEP, 0.1,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  UVW_ANGLE_W, "Angle W", "Angle W", PDATA_FLOAT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_RANGE, -360.0, 360.0, PBLOCK_TAG_STEP, 0.1,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  UVW_WARP, "Warp", "Image warp", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3,
                          "None (latitude-longitude)", "Mirror ball", "Light probe (angular map)",
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
}

void create_rgb_block(pblock_c& block, lvx_submap_c* owner) {
    // The same base conversion applies here as for the "uvw" block listener.
    pnotifier_c* listener = owner;
    // All values are ints. Invert is a check box. The six level sliders run from -100 to 100 with
    // default 0 and step 5. The Equalizer and Clamp pairs run from 0 to 100, with lo defaulting to
    // 0 and hi to 100, so by default they span the whole range.
    block.create("rgb", "RGB modifiers", owner,
                 {PBLOCK_TAG_BEGIN,
                  RGB_INVERT, "Invert", "Invert RGB", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  RGB_GAMMA, "Gamma", "Gamma correction factor", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -100, 100, PBLOCK_TAG_STEP, 5,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  RGB_RED, "Red", "Red level", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -100, 100, PBLOCK_TAG_STEP, 5,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  RGB_GREEN, "Green", "Green level", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -100, 100, PBLOCK_TAG_STEP, 5,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  RGB_BLUE, "Blue", "Blue level", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -100, 100, PBLOCK_TAG_STEP, 5,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  RGB_SATURATION, "Saturation", "Image saturation", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -100, 100, PBLOCK_TAG_STEP, 5,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  RGB_BRIGHTNESS, "Brightness", "Image brightness", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -100, 100, PBLOCK_TAG_STEP, 5,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  RGB_CONTRAST, "Contrast", "Image contrast", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -100, 100, PBLOCK_TAG_STEP, 5,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  PBLOCK_TAG_LABEL, "Equalizer",
                  RGB_EQ_LO, "EqLo", "Histogram equalizer lo", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, 0, 100, PBLOCK_TAG_STEP, 5,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  RGB_EQ_HI, "EqHi", "Histogram equalizer hi", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 100, PBLOCK_TAG_RANGE, 0, 100, PBLOCK_TAG_STEP, 5,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_LABEL, "Clamp",
                  RGB_CL_LO, "ClLo", "RGB clamp lo", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, 0, 100, PBLOCK_TAG_STEP, 5,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  RGB_CL_HI, "ClHi", "RGB clamp hi", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 100, PBLOCK_TAG_RANGE, 0, 100, PBLOCK_TAG_STEP, 5,
                      PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_END});
}

}  // namespace

const char* submap_type_name(int32_t type) {
    // Only ids 1..SUBMAP_COLORGEN index the table directly. Id 0, negatives and anything above
    // fall back to entry 0, so the read stays within the eight names. For example, 3 gives "noise"
    // and 42 gives "bitmap".
    return type >= 1 && type <= SUBMAP_COLORGEN ? type_names[type] : type_names[SUBMAP_BITMAP];
}

SUBMAP_TYPE submap_type_from_name(const char* name) {
    // SUBMAP_BITMAP and SUBMAP_RAMP are left out, so the text "ramp" yields SUBMAP_BITMAP, just
    // like an unknown word.
    static constexpr SUBMAP_TYPE procedural[] = {SUBMAP_CHECKER, SUBMAP_NOISE,   SUBMAP_GRADIENT,
                                                 SUBMAP_ROTATION, SUBMAP_DIRT, SUBMAP_COLORGEN};
    // Null is checked first because equal_ignoring_case dereferences its arguments; a null name
    // falls through to SUBMAP_BITMAP. For example, "CHECKER" gives SUBMAP_CHECKER.
    if (name)
        for (SUBMAP_TYPE type : procedural)
            if (equal_ignoring_case(name, type_names[type])) return type;
    return SUBMAP_BITMAP;
}

// The base constructor runs before any kind's constructor, so slots 0 and 1 exist before a kind
// creates its own blocks from SUBMAP_BLOCK_KIND on.
lvx_submap_c::lvx_submap_c() {
    create_uvw_block(blocks[SUBMAP_BLOCK_UVW], this);
    create_rgb_block(blocks[SUBMAP_BLOCK_RGB], this);
}

// Block and id are ignored: any change refreshes the preview, and nothing happens while no editor
// is attached.
void lvx_submap_c::notify(pblock_c*, int32_t) {
    if (editor) editor->update_preview();
}

str_c lvx_submap_c::get_display_name() const {
    // The "%s" format copies the table text into a string of its own, so the upper-casing below
    // never touches the shared table.
    str_c name("%s", submap_type_name(type_id()));
    // The first character is upper-cased in place once the buffer exists. For example, type 2
    // gives "Checker", and an out-of-range id gives "Bitmap".
    if (char* text = name.data()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return name;
}

void lvx_submap_c::copy_from(const lvx_submap_c& other) {
    // copy_values brings over the block values, and folder is copied after them. The editor
    // pointer is not copied and stays with this submap.
    copy_values(other);
    folder = other.folder;
}

// The base kind has no resource path, so nothing can change and the result is false.
bool lvx_submap_c::expand_path(const char*) { return false; }

void lvx_submap_c::set_folder(const char* place) { folder.set(place); }

// With no path to rewrite, rebasing always succeeds and only adopts the new folder.
bool lvx_submap_c::rebase_path(const char* place) {
    folder.set(place);
    return true;
}

// Having nothing to read counts as a successful load.
bool lvx_submap_c::load() { return true; }

// This is the RGB32F pixel-format id, reported when no image exists.
int32_t lvx_submap_c::get_format() const { return OZMSDK_IMG_FORMAT_RGB32F; }

// Nothing is appended because the base kind reads no file.
void lvx_submap_c::gather_paths(std::vector<str_c>&) const {}

// position is not advanced: the base kind uses no entries of paths, whereas the bitmap kind moves
// it by one.
void lvx_submap_c::relocate_paths(const std::vector<str_c>&, int32_t&, bool) {}

// There is no resource to read again, so reload does nothing.
void lvx_submap_c::reload() {}
