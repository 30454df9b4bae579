/*
 * Builds three one-value parameter blocks for f-number, iris shape and iris angle, each with this
 * object as its listener. Block changes are passed on to an optional outside listener. pack and
 * unpack move the stored values to and from a fixed-size struct, read_group loads them from a text
 * group with defaults, and write_keys prints them. All of these use the raw stored numbers, not
 * the range-limited accessors.
 */
#include "render/scene/diaphragm.h"

#include "foundation/inic/inic_group.h"

lvx_diaphragm_c::lvx_diaphragm_c() {
    // The explicit base pointer puts the listener entry in the tag list as a pnotifier_c*.
    pnotifier_c* self = this;
    // f-number: default 8, range 1 to 128, step 1.
    fnumber_block.create("fnumber", "Diaphragm F-Number", this,
                         {PBLOCK_TAG_BEGIN,
                          DIAPHRAGM_FNUMBER, "fnumber", "F-Number", PDATA_FLOAT,
                              PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, 125, PBLOCK_CTRL_EDIT, 126,
                              PBLOCK_TAG_DEFAULT, 8.0, PBLOCK_TAG_RANGE, 1.0, 128.0, PBLOCK_TAG_STEP, 1.0,
                              PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                          PBLOCK_TAG_END});
    // Six list entries, the default being entry 2, hexagonal.
    iris_block.create("iris", "Iris blades", this,
                      {PBLOCK_TAG_BEGIN,
                       DIAPHRAGM_IRIS, "iris", "Iris blades", PDATA_INT,
                           PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, 125, 6,
                               "Circular", "Pentagonal", "Hexagonal", "Heptagonal", "Octagonal", "Enneagonal",
                           PBLOCK_TAG_DEFAULT, int32_t(IRIS_HEXAGONAL), PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                       PBLOCK_TAG_END});
    // Angle: 0 to 72 in steps of 2, default 0.
    angle_block.create("angle", "Iris angle", this,
                       {PBLOCK_TAG_BEGIN,
                        DIAPHRAGM_ANGLE, "angle", "Iris angle", PDATA_INT,
                            PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, 125, PBLOCK_CTRL_EDIT, 126,
                            PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, 0, 72, PBLOCK_TAG_STEP, 2,
                            PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                        PBLOCK_TAG_END});
}

void lvx_diaphragm_c::notify(pblock_c* block, int32_t id) {
    // Forwarded only when a listener is set; otherwise changes go nowhere.
    if (listener) listener->notify(block, id);
}

// Copies stored values as they are, so an out-of-range number read from a file is packed
// unchanged.
const diaphragm_packed_t& lvx_diaphragm_c::pack() {
    packed.fnumber = fnumber_block.get_float(DIAPHRAGM_FNUMBER);
    packed.iris = iris_block.get_int(DIAPHRAGM_IRIS);
    packed.angle = angle_block.get_int(DIAPHRAGM_ANGLE);
    return packed;
}

// Each value is set, then its control refreshed. Finally the cached packed struct is replaced so
// it matches.
void lvx_diaphragm_c::unpack(const diaphragm_packed_t& source) {
    fnumber_block.set_float(DIAPHRAGM_FNUMBER, source.fnumber);
    fnumber_block.refresh_control(DIAPHRAGM_FNUMBER);
    iris_block.set_int(DIAPHRAGM_IRIS, source.iris);
    iris_block.refresh_control(DIAPHRAGM_IRIS);
    angle_block.set_int(DIAPHRAGM_ANGLE, source.angle);
    angle_block.refresh_control(DIAPHRAGM_ANGLE);
    packed = source;
}

// Every missing key falls back to 8, hexagonal or 0. The numbers are stored without limiting.
void lvx_diaphragm_c::read_group(const inic_group_c* group) {
    fnumber_block.set_float(DIAPHRAGM_FNUMBER, group->get_float("fnumber", 8.0f));
    fnumber_block.refresh_control(DIAPHRAGM_FNUMBER);
    iris_block.set_int(DIAPHRAGM_IRIS, group->get_int("iris", IRIS_HEXAGONAL));
    iris_block.refresh_control(DIAPHRAGM_IRIS);
    angle_block.set_int(DIAPHRAGM_ANGLE, group->get_int("angle", 0));
    angle_block.refresh_control(DIAPHRAGM_ANGLE);
}

void lvx_diaphragm_c::write_keys(std::FILE* file, const char* indent) const {
    // Keys go two tabs deeper than the indent; the f-number is printed with six decimals.
    std::fprintf(file, "%s\t\tfnumber %f\n", indent, double(fnumber_block.get_float(DIAPHRAGM_FNUMBER)));
    std::fprintf(file, "%s\t\tiris %d\n", indent, iris_block.get_int(DIAPHRAGM_IRIS));
    std::fprintf(file, "%s\t\tangle %d\n", indent, angle_block.get_int(DIAPHRAGM_ANGLE));
}
