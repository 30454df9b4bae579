/*
 * Keeps a lens's aperture width and diameter as two float rows of a parameter block, with the lens
 * itself as their listener, and passes each change on to whichever listener is set. The values
 * move between the block and three other forms: an eight-byte packed record, a text group read by
 * key, and key lines written out. Each path that stores a value refreshes that row's control
 * afterwards.
 */
#include "render/scene/lens.h"

#include "foundation/inic/inic_group.h"

lvx_lens_c::lvx_lens_c() {
    pnotifier_c* self = this;
    // Only the diameter row carries a range, 1 to 1000 with step 1; the aperture row has none, so
    // aperture() screens its value itself.
    block.create("lens", "Camera lens", this,
                 {PBLOCK_TAG_BEGIN,
                  LENS_APERTURE, "aperture", "Aperture width", PDATA_FLOAT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_TEXT, 123,
                      PBLOCK_TAG_DEFAULT, double(lens_default_aperture), PBLOCK_TAG_UNITS, "mm",
                      PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                  LENS_DIAMETER, "diameter", "Lens diameter", PDATA_FLOAT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, 125, PBLOCK_CTRL_EDIT, 126,
                      PBLOCK_TAG_DEFAULT, double(lens_default_diameter), PBLOCK_TAG_RANGE, 1.0, 1000.0,
                      PBLOCK_TAG_STEP, 1.0, PBLOCK_TAG_UNITS, "mm", PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
}

void lvx_lens_c::notify(pblock_c* changed, int32_t id) {
    if (listener) listener->notify(changed, id);
}

float lvx_lens_c::aperture() const {
    const float width = block.get_float(LENS_APERTURE);
    return width > 0.0f ? width : lens_default_aperture;  // NaN fails the test too
}

const lens_packed_t& lvx_lens_c::pack() {
    packed.diameter = block.get_float(LENS_DIAMETER);
    packed.aperture = block.get_float(LENS_APERTURE);
    return packed;
}

void lvx_lens_c::unpack(const lens_packed_t& source) {
    block.set_float(LENS_APERTURE, source.aperture);
    block.refresh_control(LENS_APERTURE);
    // NaN is not below 1, so it passes this test unchanged, while 0.5 becomes 35.
    block.set_float(LENS_DIAMETER, source.diameter < 1.0f ? lens_default_diameter : source.diameter);
    block.refresh_control(LENS_DIAMETER);
    packed = source;
}

void lvx_lens_c::read_group(const inic_group_c* group) {
    block.set_float(LENS_APERTURE, group->get_float("aperture", lens_default_aperture));
    block.refresh_control(LENS_APERTURE);
    block.set_float(LENS_DIAMETER, group->get_float("diameter", lens_default_diameter));
    block.refresh_control(LENS_DIAMETER);
}

void lvx_lens_c::write_keys(std::FILE* file, const char* indent) const {
    std::fprintf(file, "%s\t\taperture %f\n", indent, double(block.get_float(LENS_APERTURE)));
    std::fprintf(file, "%s\t\tdiameter %f\n", indent, double(block.get_float(LENS_DIAMETER)));
}
