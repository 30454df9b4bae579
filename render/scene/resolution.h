#pragma once
// The render resolution and anti-aliasing quality: the value of the
// "Resolution" row of a scene's output block.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "foundation/str.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pnotifier.h"

class inic_group_c;
class trace_c;

enum RESOLUTION_VALUE : int32_t { RESOLUTION_WIDTH = 0, RESOLUTION_HEIGHT = 1 };  // "res"
enum QUALITY_VALUE : int32_t { RESOLUTION_QUALITY = 0 };                         // "qty"

// Entries of the quality list; a frame takes quality + 1 samples per axis.
enum RENDER_QUALITY : int32_t {
    RENDER_QUALITY_DRAFT = 0,
    RENDER_QUALITY_DEFAULT = 1,
    RENDER_QUALITY_MAXIMUM = 2,
};

// The smallest and largest width and height, in pixels.
constexpr int32_t resolution_min = 128;
constexpr int32_t resolution_max = 16384;

struct resolution_packed_t {
    int32_t width;
    int32_t height;
    int32_t quality;
    uint8_t reserved[4];
};
static_assert(sizeof(resolution_packed_t) == 16);

class lvx_resolution_c : public pnotifier_c {
public:
    using packed_t = resolution_packed_t;

    lvx_resolution_c();  // 640 x 480, default anti-aliasing
    lvx_resolution_c(const lvx_resolution_c&) = delete;
    lvx_resolution_c& operator=(const lvx_resolution_c&) = delete;

    void notify(pblock_c* block, int32_t id) override;

    // Kept within resolution_min .. resolution_max and the list, whatever
    // was unpacked or typed; frames are sized from these only.
    int32_t width() const { return res_block.limited_int(RESOLUTION_WIDTH); }
    int32_t height() const { return res_block.limited_int(RESOLUTION_HEIGHT); }
    RENDER_QUALITY quality() const { return RENDER_QUALITY(qty_block.limited_int(RESOLUTION_QUALITY)); }
    int32_t supersampling() const { return quality() + 1; }  // samples per axis

    // The bytes of a frame of this size, each side raised to a multiple of
    // 4 and every pixel holding supersampling squared samples of
    // bytes_per_sample. False, with an error on trace, when that exceeds
    // what this process can address.
    bool frame_bytes(size_t bytes_per_sample, size_t& bytes, trace_c& trace) const;

    const resolution_packed_t& pack();
    void unpack(const resolution_packed_t& source);
    // Missing keys read as 640, 480 and 1. A side below resolution_min
    // becomes resolution_min; one above resolution_max becomes
    // resolution_max and leaves a complaint in read_problem.
    void read_group(const inic_group_c* group);
    void write_keys(std::FILE* file, const char* indent) const;

    pblock_c res_block;  // "res": width and height
    pblock_c qty_block;  // "qty": quality
    pnotifier_c* listener = nullptr;  // not owned
    resolution_packed_t packed{};
    // What the last reading had to change, for its caller's log; empty when
    // it stored the file's numbers.
    str_c read_problem;
};
