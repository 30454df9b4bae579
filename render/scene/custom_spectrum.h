#pragma once
// Colour rows: a colour given as a spectrum, a blackbody temperature or an
// RGB colour, with the 16-band spectrum the renderer uses. The record is its
// own packed form, so its layout is fixed to the byte.

#include <cstdint>

#include "render/material/color.h"
#include "render/material/spectrum.h"
#include "ui/pblock/pcustom.h"

enum SPECTRUM_MODE : int32_t {
    SPECTRUM_MODE_SPECTRUM = 0,   // the 16 samples
    SPECTRUM_MODE_BLACKBODY = 1,  // kelvin
    SPECTRUM_MODE_RGBSL = 2,      // the packed colour as a display colour
    SPECTRUM_MODE_PLAIN_RGB = 3,  // no spectrum: three floats in its place
};

// Creation arguments of colour rows.
enum SPECTRUM_KIND : int32_t {
    SPECTRUM_KIND_GREY = 0,         // rgbsl 128, 128, 128
    SPECTRUM_KIND_WHITE = 1,        // rgbsl 255, 255, 255
    SPECTRUM_KIND_DARK_PLAIN = 2,   // plain RGB 16, 16, 16
    SPECTRUM_KIND_LIGHT_PLAIN = 3,  // plain RGB 240, 240, 240
    // any other: a 6500 K blackbody
};

struct spectrum_value_t {
    // In plain-RGB mode the first 12 bytes hold r, g, b as floats instead.
    spectrum_t spectrum;
    int32_t mode;
    int32_t reserved0;
    double samples[spectrum_bands];  // the spectrum of mode 0
    int32_t kelvin;
    uint32_t rgb;  // red in bits 0-7, green 8-15, blue 16-23
    uint8_t s;     // saturation factor, 255 leaves the colour alone
    uint8_t l;     // lightness factor, likewise
    uint8_t reserved1[38];

    // Recomputes the spectrum (or the plain floats) from the mode.
    void update_spectrum();
    // The three floats of a plain-RGB record, each in 0..1.
    color3_t plain_rgb() const;
};
static_assert(sizeof(spectrum_value_t) == 312);

// Each channel c becomes ((s c + 255 (255 - s)) / 255) l / 255, integer
// arithmetic; s = l = 255 keeps the colour.
uint32_t apply_saturation_lightness(uint32_t rgb, uint8_t s, uint8_t l);

class custom_spectrum_c : public pcustom_c {
public:
    peditor_c* create_editor(pblock_c* block, pvalue_c* value) const override;
    // argument: a SPECTRUM_KIND.
    void* new_value(intptr_t argument) const override;
    void* clone_value(void* data) const override;
    void delete_value(void* data) const override;
    int32_t packed_size() const override { return int32_t(sizeof(spectrum_value_t)); }
    void* pack(void* data) const override { return data; }
    // The bytes as they are (the spectrum is not recomputed), then the
    // saturation and lightness applied to the packed colour.
    void unpack(void* data, const void* packed) const override;
    void read_text(void* data, const char* name, const inic_group_c* group) const override;
    void write_text(void* data, const char* name, std::FILE* file, const char* indent) const override;
    int32_t editor_height(void*) const override { return 16; }
};

extern const custom_spectrum_c custom_spectrum;
