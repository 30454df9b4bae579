/*
 * Builds a keyframe's parameter blocks and moves them to and from text. For each of the two sets,
 * the constructor creates one master block and ten layer blocks from tag lists. Layer blocks are
 * named from layer_names by the index set * 10 + layer and labelled by layer alone, and each
 * keyframe draws an id from a process-wide counter. set_thumbnail scales a picture into the fixed
 * square thumbnail, and copy_set copies one set's values from another keyframe. write_group and
 * read_group carry only the blending set and the thumbnail; reading also renews the id and marks
 * the thumbnail due.
 */
#include "render/frame/tonemap_keyframe.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "foundation/image/thumbnail.h"
#include "foundation/inic/inic_group.h"
#include "render/material/map.h"
#include "render/scene/custom_map.h"

namespace {

// Block names are kept as pointers, so they are literals: layer digit, then
// set digit.
constexpr const char* layer_names[tonemap_set_count * tonemap_layer_count] = {
    "layer00", "layer10", "layer20", "layer30", "layer40", "layer50", "layer60", "layer70", "layer80", "layer90",
    "layer01", "layer11", "layer21", "layer31", "layer41", "layer51", "layer61", "layer71", "layer81", "layer91",
};
// This is the default label of each layer; both sets take the same label for a given layer index.
constexpr const char* layer_labels[tonemap_layer_count] = {
    "Layer #0", "Layer #1", "Layer #2", "Layer #3", "Layer #4",
    "Layer #5", "Layer #6", "Layer #7", "Layer #8", "Layer #9",
};

// The block holds one float, the overall power gain, defaulting to 100 % within a range of 0 to
// 100000.
void create_master(pblock_c& block, void* owner) {
    block.create("master", "Master control", owner,
                 {PBLOCK_TAG_BEGIN,
                  MASTER_POWER_GAIN, "Power gain", "Master power gain", PDATA_FLOAT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 100.0, PBLOCK_TAG_RANGE, 0.0, 100000.0, PBLOCK_TAG_STEP, 10.0,
                      PBLOCK_TAG_UNITS, "%", PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
}

// Builds one layer block in four rows: switch, label and power; red, green and blue levels of 0 to
// 1000 %; colour temperature of 2100 to 9900 K and filter density of 0 to 100 %; and a transition
// length of 1 to 1000 frames with a scalar transition map handled by custom_map. The label
// argument becomes the default of the label value.
void create_layer(pblock_c& block, const char* name, const char* label, void* owner) {
    block.create(name, label, owner,
                 {PBLOCK_TAG_BEGIN,
                  PBLOCK_TAG_LABEL, "Power",
                  LAYER_ACTIVE, "Active", "Layer status", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_WIDTH, 18,
                      PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_END,
                  LAYER_LABEL, "Label", "Layer label", PDATA_STRING,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1, PBLOCK_TAG_WIDTH, 128,
                      PBLOCK_TAG_DEFAULT, label, PBLOCK_TAG_END,
                  LAYER_POWER, "Power", "Layer power", PDATA_FLOAT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 100.0, PBLOCK_TAG_RANGE, 0.0, 100000.0, PBLOCK_TAG_STEP, 10.0,
                      PBLOCK_TAG_UNITS, "%", PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_LABEL, "RGB",
                  LAYER_RED, "Red", "Red Level", PDATA_FLOAT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 100.0, PBLOCK_TAG_RANGE, 0.0, 1000.0, PBLOCK_TAG_STEP, 2.0,
                      PBLOCK_TAG_UNITS, "%", PBLOCK_TAG_END,
                  LAYER_GREEN, "Green", "Green Level", PDATA_FLOAT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 100.0, PBLOCK_TAG_RANGE, 0.0, 1000.0, PBLOCK_TAG_STEP, 2.0,
                      PBLOCK_TAG_UNITS, "%", PBLOCK_TAG_END,
                  LAYER_BLUE, "Blue", "Blue Level", PDATA_FLOAT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 100.0, PBLOCK_TAG_RANGE, 0.0, 1000.0, PBLOCK_TAG_STEP, 2.0,
                      PBLOCK_TAG_UNITS, "%", PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_LABEL, "Temperature",
                  LAYER_KELVIN, "Kelvin", "Color temperature", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 6500, PBLOCK_TAG_RANGE, 2100, 9900, PBLOCK_TAG_STEP, 200,
                      PBLOCK_TAG_UNITS, "K", PBLOCK_TAG_END,
                  LAYER_DENSITY, "Density", "Filter density", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 100, PBLOCK_TAG_RANGE, 0, 100, PBLOCK_TAG_STEP, 5,
                      PBLOCK_TAG_UNITS, "%", PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_LABEL, "Transition",
                  LAYER_LENGTH, "Length", "Transition length", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1, PBLOCK_TAG_WIDTH, 100,
                      PBLOCK_TAG_DEFAULT, 50, PBLOCK_TAG_RANGE, 1, 1000, PBLOCK_TAG_STEP, 5,
                      PBLOCK_TAG_UNITS, "frames", PBLOCK_TAG_END,
                  LAYER_MAP, "Map", "Transition map", PDATA_CUSTOM,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                      PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_SCALAR, PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_END});
}

}  // namespace

namespace {

// fetch_add returns the value before the add, so the first id is 1 and 0 is never handed out.
// Relaxed order is enough because only the distinctness of each returned value matters, not the
// ordering of other memory.
uint64_t next_keyframe_id() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

// Layer block i gets layer_names[i] and the label of layer i % 10. Blocks 0 to 9 are therefore set
// 0, named with set digit 0, and blocks 10 to 19 are set 1. Every block's owner is this keyframe.
tonemap_keyframe_c::tonemap_keyframe_c(int32_t frame) : frame(frame), key_id(next_keyframe_id()) {
    for (pblock_c& block : master) create_master(block, this);
    for (int32_t i = 0; i < tonemap_set_count * tonemap_layer_count; ++i)
        create_layer(layers[i], layer_names[i], layer_labels[i % tonemap_layer_count], this);
    thumbnail.create(keyframe_thumbnail_size, keyframe_thumbnail_size, OZMSDK_IMG_FORMAT_RGB8);
}

bool tonemap_keyframe_c::transition_active(int32_t set, int32_t index) const {
    const auto* map = static_cast<const lvx_map_c*>(layer(set, index).custom_data(LAYER_MAP));
    return map && map->active();
}

void tonemap_keyframe_c::set_thumbnail(const img_c& image) {
    // Clearing first means an earlier picture never shows through, even when the function returns
    // early below.
    thumbnail.clear();
    const int32_t longer = std::max(image.w(), image.h());
    // An image with no width or no height leaves the thumbnail cleared.
    if (longer <= 0) return;
    constexpr int32_t size = keyframe_thumbnail_size;
    // A sliver of an image still shows as a band of 8 pixels.
    const auto side = [&](int32_t length) {
        // The product is taken in 64 bits so that long sides cannot overflow int32. For example, a
        // 400 x 20 image gives 400 × 64 / 400 = 64 and 20 × 64 / 400 = 3, and the 3 is raised to
        // 8.
        const int32_t scaled = int32_t(int64_t(length) * size / longer);
        return scaled < 9 ? 8 : scaled;
    };
    img_c scaled;
    // A copy is scaled, so the caller's image stays as it is. Converting to RGB8 makes each pixel
    // the 3 bytes copied below, and if either step fails the thumbnail stays cleared.
    if (!scaled.copy(image) || !scaled.convert(OZMSDK_IMG_FORMAT_RGB8)) return;
    scaled.resize(side(image.w()), side(image.h()));
    // For centring, the 64 x 8 band from the example gets left (64 − 64) / 2 = 0 and top (64 − 8)
    // / 2 = 28.
    const int32_t left = (size - scaled.w()) / 2;
    const int32_t top = (size - scaled.h()) / 2;
    // The bounds checks clip any scaled pixel that would fall outside the square.
    for (int32_t y = 0; y < scaled.h(); ++y) {
        if (top + y < 0 || top + y >= size) continue;
        for (int32_t x = 0; x < scaled.w(); ++x) {
            if (left + x < 0 || left + x >= size) continue;
            std::memcpy(thumbnail.pixel_at(left + x, top + y), scaled.pixel_at(x, y), 3);
        }
    }
}

void tonemap_keyframe_c::copy_set(const tonemap_keyframe_c& source, TONEMAP_SET set) {
    // Only the named set is copied; the keyframe's other set is left as it was.
    for (int32_t l = 0; l < tonemap_layer_count; ++l) layer(set, l).copy_values(source.layer(set, l));
    master[set].copy_values(source.master[set]);
}

bool tonemap_keyframe_c::write_group(std::FILE* file) const {
    // Writes the frame, then each of the ten blending layer blocks after a blank line, then the
    // blending master block and the thumbnail. The main set is never written, and the result is
    // always true.
    std::fprintf(file, "\tframe %d\n", frame);
    for (int32_t l = 0; l < tonemap_layer_count; ++l) {
        std::fputc('\n', file);
        layer(TONEMAP_SET_BLENDING, l).save_inic(file, "\t", false);
    }
    master[TONEMAP_SET_BLENDING].save_inic(file, "\t", false);
    std::fputc('\n', file);
    thumbnail_write(file, thumbnail);
    return true;
}

bool tonemap_keyframe_c::read_group(const inic_group_c& group) {
    // The id and thumbnail_due are renewed before loading, so they change even when the group
    // holds nothing this keyframe knows. frame is const and is not read here.
    key_id = next_keyframe_id();
    thumbnail_due = true;
    for (int32_t l = 0; l < tonemap_layer_count; ++l) layer(TONEMAP_SET_BLENDING, l).load_inic(&group);
    master[TONEMAP_SET_BLENDING].load_inic(&group);
    thumbnail_read(group, &thumbnail);
    return true;
}
