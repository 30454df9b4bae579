/*
 * Implements the colour handler. new_value sets every sample to 1.0, 6500 K and s = l = 255, then
 * picks the mode and colour from the kind. The struct is its own packed form. unpack and read_text
 * fold s and l into rgb and reset both to 255, so the written text carries only rgb. new_value and
 * every read_text path that finds the group end with update_spectrum; unpack keeps the stored
 * spectrum bytes.
 */
#include "render/scene/custom_spectrum.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/inic/inic_group.h"
#include "render/material/blackbody.h"
#include "render/material/rgb_spectrum.h"
#include "ui/pblock/pblock_ui.h"

const custom_spectrum_c custom_spectrum;

namespace {

// One byte of the packed colour scaled into 0..1. For example, rgb 0x203040 at shift 8 gives 0x30
// = 48, which becomes 48/255.
float channel(uint32_t rgb, int32_t shift) { return float((rgb >> shift) & 0xff) / 255.0f; }

// The text keys of the 16 samples of a spectrum-mode colour.
void sample_key(char (&key)[16], int32_t band) { std::snprintf(key, sizeof key, "sample%d", band); }

// Returns true only when both strings end together, so "rgb" does not match "rgbsl".
bool equal_ignoring_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

}  // namespace

void spectrum_value_t::update_spectrum() {
    // Red sits in the low byte, following the rgb field's layout.
    color3_t color{{channel(rgb, 0), channel(rgb, 8), channel(rgb, 16)}};
    switch (mode) {
    case SPECTRUM_MODE_SPECTRUM: std::memcpy(spectrum.v, samples, sizeof samples); break;
    case SPECTRUM_MODE_BLACKBODY: blackbody_spectrum(spectrum, kelvin); break;
    case SPECTRUM_MODE_RGBSL: rgb_to_spectrum(spectrum, color, false); break;
    // Plain mode holds no spectrum: the three floats take the first bytes of the spectrum field.
    case SPECTRUM_MODE_PLAIN_RGB: std::memcpy(&spectrum, color.v, sizeof color.v); break;
    // Any other mode value leaves the spectrum as it was.
    default: break;
    }
}

color3_t spectrum_value_t::plain_rgb() const {
    color3_t color;
    std::memcpy(color.v, &spectrum, sizeof color.v);
    return color;
}

// A lower s blends each channel toward 255 and l then scales it down. With c = 200, s = 128 and l
// = 128: t = (25600 + 32385) / 255 = 227, then 227 * 128 / 255 = 113.
uint32_t apply_saturation_lightness(uint32_t rgb, uint8_t s, uint8_t l) {
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (rgb >> shift) & 0xff;
        const uint32_t t = (s * c + 255u * (255u - s)) / 255u;
        out |= ((t * l / 255u) & 0xff) << shift;
    }
    return out;
}

peditor_c* custom_spectrum_c::create_editor(pblock_c* block, pvalue_c* value) const {
    return pblock_ui().create_editor(this, block, value);
}

void* custom_spectrum_c::new_value(intptr_t argument) const {
    auto* v = new spectrum_value_t{};
    // Flat unit samples, used if the value is later switched to spectrum mode.
    for (double& sample : v->samples) sample = 1.0;
    v->kelvin = 6500;
    v->s = v->l = 255;
    switch (argument) {
    case SPECTRUM_KIND_GREY: v->mode = SPECTRUM_MODE_RGBSL, v->rgb = 0x808080; break;
    case SPECTRUM_KIND_WHITE: v->mode = SPECTRUM_MODE_RGBSL, v->rgb = 0xffffff; break;
    case SPECTRUM_KIND_DARK_PLAIN: v->mode = SPECTRUM_MODE_PLAIN_RGB, v->rgb = 0x101010; break;
    case SPECTRUM_KIND_LIGHT_PLAIN: v->mode = SPECTRUM_MODE_PLAIN_RGB, v->rgb = 0xf0f0f0; break;
    default: v->mode = SPECTRUM_MODE_BLACKBODY, v->rgb = 0x0000ff; break;
    }
    // The spectrum is computed once here, from the chosen mode and colour.
    v->update_spectrum();
    return v;
}

void* custom_spectrum_c::clone_value(void* data) const {
    return data ? new spectrum_value_t(*static_cast<const spectrum_value_t*>(data)) : nullptr;
}

void custom_spectrum_c::delete_value(void* data) const { delete static_cast<spectrum_value_t*>(data); }

void custom_spectrum_c::unpack(void* data, const void* packed) const {
    auto* v = static_cast<spectrum_value_t*>(data);
    // A raw copy, including the stored spectrum bytes and any s and l in the record.
    std::memcpy(v, packed, sizeof *v);
    v->rgb = apply_saturation_lightness(v->rgb, v->s, v->l);
    v->s = v->l = 255;
}

void custom_spectrum_c::read_text(void* data, const char* name, const inic_group_c* group) const {
    const inic_group_c* own = group ? group->get_group(name, 0) : nullptr;
    if (!own) return;
    auto* v = static_cast<spectrum_value_t*>(data);
    // A mode that is not a bare word reads like a missing one.
    const char* mode = own->get_identifier("mode", "rgbsl");
    if (!mode) mode = "rgbsl";
    // On a non-plain value, a mode other than rgbsl is handled here. Spectrum reads the samples
    // that are present and blackbody reads kelvin, defaulting to 6500. An unknown word keeps the
    // current mode. The spectrum is then recomputed and rgb is left untouched. A plain-RGB value
    // ignores the mode word and falls through to the rgb read.
    if (!equal_ignoring_case(mode, "rgbsl")) {
        if (v->mode != SPECTRUM_MODE_PLAIN_RGB) {
            if (equal_ignoring_case(mode, "spectrum")) {
                v->mode = SPECTRUM_MODE_SPECTRUM;
                // Texts without the sample rows keep the samples in memory.
                for (int32_t band = 0; band < spectrum_bands; ++band) {
                    char key[16];
                    sample_key(key, band);
                    if (own->count(key) > 0) v->samples[band] = double(own->get_float(key, 0.0f));
                }
            } else if (equal_ignoring_case(mode, "blackbody")) {
                v->mode = SPECTRUM_MODE_BLACKBODY;
                v->kelvin = own->get_int("kelvin", 6500);
            }
            v->update_spectrum();
            return;
        }
    } else if (v->mode < SPECTRUM_MODE_PLAIN_RGB) {
        v->mode = SPECTRUM_MODE_RGBSL;
    }
    // When rgb is missing it reads as 16777215, which is 0xffffff.
    const uint32_t rgb = uint32_t(own->get_int("rgb", 16777215));
    // s and l are cut to their low byte, so 256 reads as 0.
    const uint8_t s = uint8_t(own->get_int("s", 255)), l = uint8_t(own->get_int("l", 255));
    // The factors are folded into rgb and reset to 255, so a later write needs no s or l keys.
    v->rgb = apply_saturation_lightness(rgb, s, l);
    v->s = v->l = 255;
    v->update_spectrum();
}

void custom_spectrum_c::write_text(void* data, const char* name, std::FILE* file, const char* indent) const {
    const auto* v = static_cast<const spectrum_value_t*>(data);
    std::fprintf(file, "%s\t%s\n%s\t{\n", indent, name, indent);
    // Both rgbsl and plain RGB fall to the default branch and are written as "mode rgbsl", so the
    // mode word alone does not tell them apart.
    switch (v->mode) {
    case SPECTRUM_MODE_SPECTRUM:
        std::fprintf(file, "%s\t\tmode spectrum\n", indent);
        for (int32_t band = 0; band < spectrum_bands; ++band) {
            char key[16];
            sample_key(key, band);
            std::fprintf(file, "%s\t\t%s %f\n", indent, key, v->samples[band]);
        }
        break;
    case SPECTRUM_MODE_BLACKBODY:
        std::fprintf(file, "%s\t\tmode blackbody\n%s\t\tkelvin %d\n", indent, indent, v->kelvin);
        break;
    // rgb is printed as a signed decimal; it fits because only the low 24 bits are used.
    default: std::fprintf(file, "%s\t\tmode rgbsl\n%s\t\trgb %d\n", indent, indent, int32_t(v->rgb)); break;
    }
    std::fprintf(file, "%s\t}\n", indent);
}
