#pragma once
// The light-blending state of both settings sets at one animation frame:
// per set a master block (overall gain) and ten layer blocks (switch, label,
// power, RGB levels, colour temperature, transition), and a thumbnail for
// the timeline. Only the blending set is saved with a keyframe.

#include <cstdint>
#include <cstdio>

#include "foundation/image/img.h"
#include "render/frame/win32_keyframe.h"
#include "ui/pblock/pblock.h"

class inic_group_c;

// The settings sets of the tonemapping: the main set drives the display,
// saved images and previews; the blending set is edited and animated by the
// blending page.
enum TONEMAP_SET : int32_t {
    TONEMAP_SET_MAIN = 0,
    TONEMAP_SET_BLENDING = 1,
};
constexpr int32_t tonemap_set_count = 2;
constexpr int32_t tonemap_layer_count = 10;
constexpr int32_t keyframe_thumbnail_size = 64;
// The blending timeline's last frame: keyframes sit on frames 0 to this.
constexpr int32_t keyframe_last_frame = 1000;

// Values of the "master" block.
enum MASTER_VALUE : int32_t { MASTER_POWER_GAIN = 0 };

// Values of the "layer" blocks.
enum LAYER_VALUE : int32_t {
    LAYER_ACTIVE = 0,
    LAYER_LABEL = 1,
    LAYER_POWER = 2,
    LAYER_RED = 3,
    LAYER_GREEN = 4,
    LAYER_BLUE = 5,
    LAYER_KELVIN = 6,
    LAYER_DENSITY = 7,
    LAYER_LENGTH = 8,
    LAYER_MAP = 9,  // the transition curve, a scalar map
};

class tonemap_keyframe_c : public win32_keyframe_c {
public:
    // Every block at its defaults and a black 64 x 64 RGB8 thumbnail.
    explicit tonemap_keyframe_c(int32_t frame);
    tonemap_keyframe_c(const tonemap_keyframe_c&) = delete;
    tonemap_keyframe_c& operator=(const tonemap_keyframe_c&) = delete;
    ~tonemap_keyframe_c() override = default;

    img_c* get_thumbnail() override { return &thumbnail; }

    pblock_c& layer(int32_t set, int32_t index) { return layers[set * tonemap_layer_count + index]; }
    const pblock_c& layer(int32_t set, int32_t index) const { return layers[set * tonemap_layer_count + index]; }
    // Whether the transition curve of a layer is switched on.
    bool transition_active(int32_t set, int32_t index) const;

    // The 64 x 64 thumbnail: black, with a copy of image scaled to fit its
    // longer side (each side at least 8) centred on it.
    void set_thumbnail(const img_c& image);

    // The values of the ten layer blocks and the master block of one set of
    // source, transition maps cloned. Notifies nobody.
    void copy_set(const tonemap_keyframe_c& source, TONEMAP_SET set);

    // The body of a "keyframeDef" group: the frame, the blending set's
    // blocks and the thumbnail. The caller writes the group's name and braces.
    bool write_group(std::FILE* file) const;
    // The blending set's blocks and the thumbnail from such a body; a block
    // or thumbnail the group lacks stays as it is. The frame is the caller's.
    bool read_group(const inic_group_c& group);

    // Never 0 and never taken again in the process, even by a keyframe made
    // where a deleted one was, and renewed when a group is read into the
    // keyframe (an import replaces what it was): what work asked for one
    // keyframe finds it by, rather than by its frame.
    uint64_t id() const { return key_id; }

    // The thumbnail does not show the keyframe's blend of a rendered frame
    // yet: the keyframe was made without a store (frame 0's, which every
    // tonemapping has) or read from a file (its picture is another
    // frame's). Cleared by whoever develops the thumbnail.
    bool thumbnail_due = true;

    const int32_t frame;
    pblock_c master[tonemap_set_count];  // by set
    pblock_c layers[tonemap_set_count * tonemap_layer_count];  // by set * 10 + layer
    img_c thumbnail;

private:
    uint64_t key_id;
};
