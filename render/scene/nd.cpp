/*
 * Implements the refractive-index value, whose rows live in two parameter blocks. Each row names
 * the value itself as its listener, so every change reaches notify, which passes it on. pack and
 * unpack convert between the rows and the fixed record. read_group and write_keys do the same for
 * the text form, whose missing-key defaults differ from the constructor's.
 */
#include "render/scene/nd.h"

#include "foundation/inic/inic_group.h"

lvx_nd_c::lvx_nd_c() {
    pnotifier_c* self = this;
    // Range 1 to 1000 does not refuse stored values; index() only limits them when read.
    ior_block.create("IoR", "Index of Refraction", this,
                     {PBLOCK_TAG_BEGIN,
                      ND_INDEX, "nd", "Index of Refraction", PDATA_FLOAT,
                          PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, 123, PBLOCK_CTRL_EDIT, 124,
                          PBLOCK_TAG_DEFAULT, 1.51, PBLOCK_TAG_RANGE, 1.0, 1000.0, PBLOCK_TAG_STEP, 0.1,
                          PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                      PBLOCK_TAG_END});
    // Cut-off runs from 0 to 90 degrees and bending from 0 to 100; the flag is a check box, off by
    // default.
    mod_block.create("mod", "Fresnel modding", this,
                     {PBLOCK_TAG_BEGIN,
                      ND_CUSTOM, "custom", "Custom Fresnel curve", PDATA_INT,
                          PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, 123,
                          PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                      ND_CUTOFF, "cutoff", "Fresnel cut-off", PDATA_FLOAT,
                          PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, 124, PBLOCK_CTRL_EDIT, 125,
                          PBLOCK_TAG_DEFAULT, 46.5, PBLOCK_TAG_RANGE, 0.0, 90.0, PBLOCK_TAG_STEP, 0.1,
                          PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                      ND_BENDING, "bending", "Fresnel bending", PDATA_FLOAT,
                          PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, 126, PBLOCK_CTRL_EDIT, 127,
                          PBLOCK_TAG_DEFAULT, 16.0, PBLOCK_TAG_RANGE, 0.0, 100.0, PBLOCK_TAG_STEP, 0.1,
                          PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                      PBLOCK_TAG_END});
}

void lvx_nd_c::notify(pblock_c* block, int32_t id) {
    if (listener) listener->notify(block, id);
}

const nd_packed_t& lvx_nd_c::pack() {
    // Raw rows, not limited values, so an index of 0 read from a file is packed as 0.
    packed.index = ior_block.get_float(ND_INDEX);
    // Any nonzero flag packs as 1, so 5 becomes 1.
    packed.custom = mod_block.get_int(ND_CUSTOM) != 0 ? 1 : 0;
    packed.cutoff = mod_block.get_float(ND_CUTOFF);
    packed.bending = mod_block.get_float(ND_BENDING);
    // This is a reference to the member, so the next pack overwrites what the caller holds.
    return packed;
}

void lvx_nd_c::unpack(const nd_packed_t& source) {
    ior_block.set_float(ND_INDEX, source.index);
    // Each set is followed by refresh_control so the editor's control shows the new value.
    ior_block.refresh_control(ND_INDEX);
    // Only the first byte of the flag counts, as in records from elsewhere.
    mod_block.set_int(ND_CUSTOM, reinterpret_cast<const uint8_t*>(&source.custom)[0] != 0 ? 1 : 0);
    mod_block.refresh_control(ND_CUSTOM);
    mod_block.set_float(ND_CUTOFF, source.cutoff);
    mod_block.refresh_control(ND_CUTOFF);
    mod_block.set_float(ND_BENDING, source.bending);
    mod_block.refresh_control(ND_BENDING);
    // Kept whole so the reserved bytes travel on to the next pack; custom keeps the raw value,
    // such as 0x100, until pack rewrites it.
    packed = source;
}

void lvx_nd_c::read_group(const inic_group_c* group) {
    // Missing keys give 1.5, off, 0 and 0, not 1.51, off, 46.5 and 16, so an empty group changes a
    // fresh value.
    ior_block.set_float(ND_INDEX, group->get_float("index", 1.5f));
    ior_block.refresh_control(ND_INDEX);
    mod_block.set_int(ND_CUSTOM, group->get_bool("custom", false) ? 1 : 0);
    mod_block.refresh_control(ND_CUSTOM);
    mod_block.set_float(ND_CUTOFF, group->get_float("cutoff", 0.0f));
    mod_block.refresh_control(ND_CUTOFF);
    mod_block.set_float(ND_BENDING, group->get_float("bending", 0.0f));
    mod_block.refresh_control(ND_BENDING);
}

void lvx_nd_c::write_keys(std::FILE* file, const char* indent) const {
    // %f writes six decimals, so 1.51 becomes "index 1.510000"; values are written as stored, not
    // limited.
    std::fprintf(file, "%s\t\tindex %f\n", indent, double(ior_block.get_float(ND_INDEX)));
    std::fprintf(file, "%s\t\tcustom %d\n", indent, mod_block.get_int(ND_CUSTOM) != 0 ? 1 : 0);
    std::fprintf(file, "%s\t\tcutoff %f\n", indent, double(mod_block.get_float(ND_CUTOFF)));
    std::fprintf(file, "%s\t\tbending %f\n", indent, double(mod_block.get_float(ND_BENDING)));
}
