/*
 * Holds a render size and an anti-aliasing level in two parameter blocks, "res" and "qty", and
 * moves them between those blocks, a packed 16-byte struct and scene text. Edits to width or
 * height reach notify, which passes them on to an outside listener when one is set. Values are
 * stored as given by unpack or typing. read_group clamps the sides and records complaints, and
 * frame_bytes sizes a frame from the limited getters with an overflow check.
 */
#include "render/scene/resolution.h"

#include <cstdint>

#include "foundation/inic/inic_group.h"
#include "foundation/trace.h"

lvx_resolution_c::lvx_resolution_c() {
    // Width and height name the object as their listener through its pnotifier_c base; quality has
    // no listener tag, so quality changes do not reach notify.
    pnotifier_c* self = this;
    res_block.create("res", "Render resolution", this,
                     {PBLOCK_TAG_BEGIN,
                      RESOLUTION_WIDTH, "width", "Render width", PDATA_INT,
                          PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, 123, PBLOCK_CTRL_EDIT, 124,
                          PBLOCK_TAG_DEFAULT, 640, PBLOCK_TAG_RANGE, resolution_min, resolution_max,
                          PBLOCK_TAG_STEP, 100, PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                      RESOLUTION_HEIGHT, "height", "Render height", PDATA_INT,
                          PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, 125, PBLOCK_CTRL_EDIT, 126,
                          PBLOCK_TAG_DEFAULT, 480, PBLOCK_TAG_RANGE, resolution_min, resolution_max,
                          PBLOCK_TAG_STEP, 100, PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                      PBLOCK_TAG_END});
    qty_block.create("qty", "Render quality", this,
                     {PBLOCK_TAG_BEGIN,
                      RESOLUTION_QUALITY, "quality", "Render supersampling", PDATA_INT,
                          PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, 123, 3,
                              "Draft Mode (No AA)", "Default Anti-Aliasing", "Maximum Anti-Aliasing",
                          PBLOCK_TAG_DEFAULT, int32_t(RENDER_QUALITY_DEFAULT), PBLOCK_TAG_END,
                      PBLOCK_TAG_END});
}

// With no listener set, notifications are dropped.
void lvx_resolution_c::notify(pblock_c* block, int32_t id) {
    if (listener) listener->notify(block, id);
}

// raised rounds each side up to a multiple of 4: 642 becomes 644 and 129 becomes 132. Samples per
// pixel are supersampling squared, so the default quality 1 gives 2 × 2 = 4.
bool lvx_resolution_c::frame_bytes(size_t bytes_per_sample, size_t& bytes, trace_c& trace) const {
    const auto raised = [](int32_t side) { return (uint64_t(side) + 3) / 4 * 4; };
    const uint64_t samples_per_pixel = uint64_t(supersampling()) * uint64_t(supersampling());
    // Both sides are capped, so this product fits; only the last can overflow.
    const uint64_t samples = raised(width()) * raised(height()) * samples_per_pixel;
    // A zero bytes_per_sample skips the check and yields 0 bytes. On refusal, bytes is left
    // unchanged.
    if (bytes_per_sample != 0 && samples > SIZE_MAX / bytes_per_sample) {
        trace.error("Render resolution %d x %d with %d x %d supersampling is too large", width(), height(),
                    supersampling(), supersampling());
        return false;
    }
    bytes = size_t(samples) * bytes_per_sample;
    return true;
}

// Reads the raw block values rather than the limited getters. The reserved bytes keep whatever the
// last unpack stored, or zero.
const resolution_packed_t& lvx_resolution_c::pack() {
    packed.width = res_block.get_int(RESOLUTION_WIDTH);
    packed.height = res_block.get_int(RESOLUTION_HEIGHT);
    packed.quality = qty_block.get_int(RESOLUTION_QUALITY);
    return packed;
}

// Values are stored unclamped; width(), height() and quality() limit them when read. Each control
// is refreshed so the interface shows the new value, and the whole struct, reserved bytes
// included, is kept in packed.
void lvx_resolution_c::unpack(const resolution_packed_t& source) {
    res_block.set_int(RESOLUTION_WIDTH, source.width);
    res_block.refresh_control(RESOLUTION_WIDTH);
    res_block.set_int(RESOLUTION_HEIGHT, source.height);
    res_block.refresh_control(RESOLUTION_HEIGHT);
    qty_block.set_int(RESOLUTION_QUALITY, source.quality);
    qty_block.refresh_control(RESOLUTION_QUALITY);
    packed = source;
}

void lvx_resolution_c::read_group(const inic_group_c* group) {
    // Cleared first so the complaint describes only this reading.
    read_problem.clear();
    const auto side = [&](const char* key, int32_t def) {
        const int32_t v = group->get_int(key, def);
        if (v < resolution_min) return resolution_min;
        if (v > resolution_max) {
            const str_c note("Render %s %d is above the largest, %d", key, v, resolution_max);
            // Complaints are joined with "; ", so a too-wide and too-tall reading gives both notes
            // in width-then-height order.
            read_problem = read_problem.empty() ? note : str_c("%s; %s", read_problem.c_str(), note.c_str());
            return resolution_max;
        }
        return v;
    };
    res_block.set_int(RESOLUTION_WIDTH, side("width", 640));
    res_block.refresh_control(RESOLUTION_WIDTH);
    res_block.set_int(RESOLUTION_HEIGHT, side("height", 480));
    res_block.refresh_control(RESOLUTION_HEIGHT);
    // Quality is stored as read; quality() keeps it within the list when it is used.
    qty_block.set_int(RESOLUTION_QUALITY, group->get_int("quality", RENDER_QUALITY_DEFAULT));
    qty_block.refresh_control(RESOLUTION_QUALITY);
}

// Writes the stored values, not the limited ones. Each key is indented two tabs past indent, one
// level inside the group braces the caller writes.
void lvx_resolution_c::write_keys(std::FILE* file, const char* indent) const {
    std::fprintf(file, "%s\t\twidth %d\n", indent, res_block.get_int(RESOLUTION_WIDTH));
    std::fprintf(file, "%s\t\theight %d\n", indent, res_block.get_int(RESOLUTION_HEIGHT));
    std::fprintf(file, "%s\t\tquality %d\n", indent, qty_block.get_int(RESOLUTION_QUALITY));
}
