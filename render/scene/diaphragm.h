#pragma once
// A camera diaphragm: f-number, iris shape and iris angle. The value of the
// "Diaphragm" row of a camera's optics.

#include <cstdint>
#include <cstdio>

#include "ui/pblock/pblock.h"
#include "ui/pblock/pnotifier.h"

class inic_group_c;

// Each block holds one value at position 0.
enum DIAPHRAGM_VALUE : int32_t { DIAPHRAGM_FNUMBER = 0, DIAPHRAGM_IRIS = 0, DIAPHRAGM_ANGLE = 0 };

// Entries of the iris list; above circular, entry i is a regular polygon of
// i + 4 sides.
enum IRIS_SHAPE : int32_t {
    IRIS_CIRCULAR = 0,
    IRIS_PENTAGONAL = 1,
    IRIS_HEXAGONAL = 2,
    IRIS_HEPTAGONAL = 3,
    IRIS_OCTAGONAL = 4,
    IRIS_ENNEAGONAL = 5,
};

struct diaphragm_packed_t {
    float fnumber;
    int32_t iris;
    int32_t angle;
};
static_assert(sizeof(diaphragm_packed_t) == 12);

class lvx_diaphragm_c : public pnotifier_c {
public:
    using packed_t = diaphragm_packed_t;

    lvx_diaphragm_c();  // f/8, hexagonal, 0 degrees
    lvx_diaphragm_c(const lvx_diaphragm_c&) = delete;
    lvx_diaphragm_c& operator=(const lvx_diaphragm_c&) = delete;

    void notify(pblock_c* block, int32_t id) override;

    // Files store numbers unchecked; these keep them inside the rows'
    // ranges and the list, so the f-number is never below 1.
    float fnumber() const { return fnumber_block.limited_float(DIAPHRAGM_FNUMBER); }
    IRIS_SHAPE iris() const { return IRIS_SHAPE(iris_block.limited_int(DIAPHRAGM_IRIS)); }
    int32_t blades() const { return iris() == IRIS_CIRCULAR ? 0 : iris() + 4; }  // 0 for a disc
    int32_t angle() const { return angle_block.limited_int(DIAPHRAGM_ANGLE); }  // degrees

    const diaphragm_packed_t& pack();
    void unpack(const diaphragm_packed_t& source);
    // Missing keys read as 8, 2 and 0.
    void read_group(const inic_group_c* group);
    void write_keys(std::FILE* file, const char* indent) const;

    pblock_c fnumber_block;  // "fnumber"
    pblock_c iris_block;     // "iris"
    pblock_c angle_block;    // "angle"
    pnotifier_c* listener = nullptr;  // not owned
    diaphragm_packed_t packed{};
};
