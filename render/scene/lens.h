#pragma once
// A camera lens: the film aperture width and the focal length ("diameter"),
// both in millimetres. The value of the "Lens" row of a camera's optics.

#include <cstdint>
#include <cstdio>

#include "ui/pblock/pblock.h"
#include "ui/pblock/pnotifier.h"

class inic_group_c;

enum LENS_VALUE : int32_t { LENS_APERTURE = 0, LENS_DIAMETER = 1 };

constexpr float lens_default_aperture = 36.0f;
constexpr float lens_default_diameter = 35.0f;

struct lens_packed_t {
    float diameter;
    float aperture;
};
static_assert(sizeof(lens_packed_t) == 8);

class lvx_lens_c : public pnotifier_c {
public:
    using packed_t = lens_packed_t;

    lvx_lens_c();  // 36 mm aperture, 35 mm lens
    lvx_lens_c(const lvx_lens_c&) = delete;
    lvx_lens_c& operator=(const lvx_lens_c&) = delete;

    void notify(pblock_c* block, int32_t id) override;

    // Both are divided by, and files store whatever they hold: these never
    // answer 0, a negative number or NaN. The diameter is kept inside its
    // range, an aperture width that is not positive reads as the default.
    float aperture() const;
    float diameter() const { return block.limited_float(LENS_DIAMETER); }

    const lens_packed_t& pack();
    // A diameter below 1 becomes 35; the record is still kept as given.
    void unpack(const lens_packed_t& source);
    // Missing keys read as 36 and 35; numbers are stored unchecked.
    void read_group(const inic_group_c* group);
    void write_keys(std::FILE* file, const char* indent) const;

    pblock_c block;  // "lens"
    pnotifier_c* listener = nullptr;  // not owned
    lens_packed_t packed{};
};
