#pragma once
// The channels of a frame and how their pixels are stored.

#include <cstdint>

enum FRAME_CHANNEL : int32_t {
    FRAME_CHANNEL_LAYER0,  // light layers 0..9: CIE XYZ
    FRAME_CHANNEL_LAYER1,
    FRAME_CHANNEL_LAYER2,
    FRAME_CHANNEL_LAYER3,
    FRAME_CHANNEL_LAYER4,
    FRAME_CHANNEL_LAYER5,
    FRAME_CHANNEL_LAYER6,
    FRAME_CHANNEL_LAYER7,
    FRAME_CHANNEL_LAYER8,
    FRAME_CHANNEL_LAYER9,
    FRAME_CHANNEL_ALPHA,
    FRAME_CHANNEL_NORMAL,
    FRAME_CHANNEL_OBJECT_ID,
    FRAME_CHANNEL_MATERIAL_ID,
    FRAME_CHANNEL_MATTE,
    FRAME_CHANNEL_DEPTH,
    FRAME_CHANNEL_MASK,
    FRAME_CHANNEL_VELOCITY,
    FRAME_CHANNEL_AO,
    FRAME_CHANNEL_COUNT
};

constexpr int32_t frame_light_layers = 10;

enum FRAME_STORAGE : uint8_t {
    FRAME_STORAGE_FULL = 0,     // three floats per colour pixel
    FRAME_STORAGE_COMPACT = 1,  // own Y per pixel, X and Z shared by 2 x 2 blocks
};

// Non-zero for every channel a frame must have.
struct channel_enables_t {
    uint64_t channel[FRAME_CHANNEL_COUNT];
};

inline bool frame_channel_is_scalar(FRAME_CHANNEL channel) {
    return channel == FRAME_CHANNEL_ALPHA || channel == FRAME_CHANNEL_MATTE || channel == FRAME_CHANNEL_DEPTH ||
           channel == FRAME_CHANNEL_MASK || channel == FRAME_CHANNEL_AO;
}

inline int32_t frame_channel_bytes_per_pixel(FRAME_CHANNEL channel, FRAME_STORAGE storage) {
    if (frame_channel_is_scalar(channel)) return 4;
    return storage == FRAME_STORAGE_FULL ? 12 : 6;
}
