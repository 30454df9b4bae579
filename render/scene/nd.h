#pragma once
// A refractive index at 589.2 nm with an optional custom Fresnel curve: the
// value of the "nd" rows of a layer's Fresnel blocks.

#include <cstdint>
#include <cstdio>

#include "ui/pblock/pblock.h"
#include "ui/pblock/pnotifier.h"

class img_c;
class inic_group_c;
struct rgb8_t;

// Values of the "IoR" block and of the "mod" block.
enum ND_IOR_VALUE : int32_t { ND_INDEX = 0 };
enum ND_MOD_VALUE : int32_t { ND_CUSTOM = 0, ND_CUTOFF = 1, ND_BENDING = 2 };

// The fixed byte image of the rows.
struct nd_packed_t {
    float index;
    int32_t custom;  // 0 or 1; only the low byte counts when unpacked
    float cutoff;
    float bending;
    uint8_t reserved[32];
};
static_assert(sizeof(nd_packed_t) == 48);

class lvx_nd_c : public pnotifier_c {
public:
    using packed_t = nd_packed_t;

    lvx_nd_c();  // rows at their defaults: 1.51, off, 46.5, 16
    lvx_nd_c(const lvx_nd_c&) = delete;
    lvx_nd_c& operator=(const lvx_nd_c&) = delete;

    // Passed on to the listener, when there is one.
    void notify(pblock_c* block, int32_t id) override;

    // Files store numbers unchecked; these keep them inside the rows'
    // ranges, so the index is never below 1.
    float index() const { return ior_block.limited_float(ND_INDEX); }
    bool custom() const { return mod_block.get_int(ND_CUSTOM) != 0; }
    float cutoff() const { return mod_block.limited_float(ND_CUTOFF); }  // degrees
    float bending() const { return mod_block.limited_float(ND_BENDING); }

    // The editor's pictures, for RGB8 images of any size (its own are
    // 188 x 11 and 44 x 46); other images are left alone. The strip is the
    // custom Fresnel weight as grey from normal incidence at the left to
    // grazing at the right, or a plain ramp with the curve off. The plot
    // is the reflectance of a dielectric of this index from outside, its
    // cosine of incidence running from 1 at the left to 0 at the right,
    // row 0 at R = 1: the curve in the given colour over a fill of a
    // quarter of it, drawn at twice the size and boxed down.
    void draw_fresnel_strip(img_c& image) const;
    void draw_reflectance_plot(img_c& image, const rgb8_t& curve) const;

    // The packed record refreshed from the rows; reserved bytes kept.
    const nd_packed_t& pack();
    // The rows from a record, then the record kept whole.
    void unpack(const nd_packed_t& source);
    // From the row's own group; missing keys read as 1.5, off, 0 and 0.
    void read_group(const inic_group_c* group);
    // The key lines, each at indent plus two tabs.
    void write_keys(std::FILE* file, const char* indent) const;

    pblock_c ior_block;  // "IoR": the index
    pblock_c mod_block;  // "mod": the custom Fresnel curve
    pnotifier_c* listener = nullptr;  // not owned
    nd_packed_t packed{};
};
