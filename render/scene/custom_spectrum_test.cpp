/*
 * Tests the custom_spectrum handler: the value each creation kind yields, packing and cloning, the
 * text written for each mode, reading text back, and apply_saturation_lightness. The helpers below
 * route every value through the handler. Values are freed with delete_value, text output is
 * captured from write_text, and reading parses a string and looks up the group "Color". The
 * saturation cases work through the channel arithmetic that the reading and unpacking tests rely
 * on.
 */
#include "render/scene/custom_spectrum.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "render/material/blackbody.h"
#include "testing/inic_text.h"
#include "render/material/rgb_spectrum.h"
#include "testing/temp_folder.h"

namespace {

// Values come from the handler's new_value, so they are freed through its delete_value rather than
// plain delete.
struct value_deleter_t {
    void operator()(spectrum_value_t* v) const { custom_spectrum.delete_value(v); }
};
using value_ptr = std::unique_ptr<spectrum_value_t, value_deleter_t>;

value_ptr new_colour(intptr_t kind) { return value_ptr(static_cast<spectrum_value_t*>(custom_spectrum.new_value(kind))); }

// Builds the expected spectrum the same way for any colour given as three channel fractions, so
// comparisons do not hard-code band values.
spectrum_t rgbsl_spectrum(float r, float g, float b) {
    spectrum_t s;
    color3_t c{{r, g, b}};
    rgb_to_spectrum(s, c, false);
    return s;
}

void expect_equal_spectrum(const spectrum_t& actual, const spectrum_t& expected) {
    // EXPECT_DOUBLE_EQ allows a few units in the last place, and the band index is reported on
    // failure.
    for (int i = 0; i < spectrum_bands; ++i) EXPECT_DOUBLE_EQ(actual[i], expected[i]) << "band " << i;
}

// The indent is a prefix. With "\t" the name and braces get two tabs and the keys three, one tab
// deeper than the indent alone.
std::string written(spectrum_value_t* v, const char* name, const char* indent) {
    return captured_file_output([&](std::FILE* f) { custom_spectrum.write_text(v, name, f, indent); });
}

void read(spectrum_value_t* v, const std::string& text) {
    parsed_text_c parsed(text);
    custom_spectrum.read_text(v, "Color", &parsed.root);
}

TEST(custom_spectrum, new_values_by_kind) {
    // Kinds outside the ones listed, such as -1 and 4, share one result: mode 1 with 0x0000ff.
    const struct {
        intptr_t kind;
        int32_t mode;
        uint32_t rgb;
    } cases[] = {{0, 2, 0x808080}, {1, 2, 0xffffff}, {2, 3, 0x101010}, {3, 3, 0xf0f0f0}, {4, 1, 0x0000ff},
                 {-1, 1, 0x0000ff}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        value_ptr v = new_colour(c.kind);
        EXPECT_EQ(v->mode, c.mode);
        EXPECT_EQ(v->rgb, c.rgb);
        // Whatever the mode, every kind starts at 6500 K, with s and l at 255 and every sample at
        // 1.0.
        EXPECT_EQ(v->kelvin, 6500);
        EXPECT_EQ(v->s, 255);
        EXPECT_EQ(v->l, 255);
        for (double sample : v->samples) EXPECT_EQ(sample, 1.0);
    }
    // The expected spectrum divides each rgb byte by 255: 0x80 = 128 gives 128/255 per channel.
    expect_equal_spectrum(new_colour(0)->spectrum, rgbsl_spectrum(128 / 255.0f, 128 / 255.0f, 128 / 255.0f));
    expect_equal_spectrum(new_colour(1)->spectrum, rgbsl_spectrum(1, 1, 1));
    spectrum_t blackbody;
    blackbody_spectrum(blackbody, 6500);
    expect_equal_spectrum(new_colour(7)->spectrum, blackbody);
    // plain_rgb gives bytes over 255: 0x10 = 16 gives 16/255, and 0xf0 = 240 gives 240/255.
    const color3_t dark = new_colour(2)->plain_rgb(), light = new_colour(3)->plain_rgb();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(dark[i], 16 / 255.0f);
        EXPECT_FLOAT_EQ(light[i], 240 / 255.0f);
    }
}

TEST(custom_spectrum, handler_basics) {
    EXPECT_EQ(custom_spectrum.packed_size(), 312);
    EXPECT_EQ(custom_spectrum.editor_height(nullptr), 16);
    // delete_value must accept null without effect.
    custom_spectrum.delete_value(nullptr);
    value_ptr v = new_colour(1);
    // pack hands back the value's own address, so the packed form is the value's bytes themselves.
    EXPECT_EQ(custom_spectrum.pack(v.get()), v.get());
    // The clone matches byte for byte but is separate storage: changing its rgb leaves the
    // original at white.
    value_ptr copy(static_cast<spectrum_value_t*>(custom_spectrum.clone_value(v.get())));
    EXPECT_EQ(std::memcmp(copy.get(), v.get(), sizeof *v), 0);
    copy->rgb = 0;
    EXPECT_EQ(v->rgb, 0xffffffu);
    EXPECT_EQ(custom_spectrum.clone_value(nullptr), nullptr);

    // The packed form round trips byte for byte.
    value_ptr hot = new_colour(9);
    hot->kelvin = 3200;
    hot->update_spectrum();
    custom_spectrum.unpack(copy.get(), custom_spectrum.pack(hot.get()));
    EXPECT_EQ(std::memcmp(copy.get(), hot.get(), sizeof *hot), 0);
}

TEST(custom_spectrum, text_form_per_mode) {
    value_ptr white = new_colour(1), light = new_colour(3), hot = new_colour(9), flat = new_colour(1);
    // 0xffffff is written in decimal as 16777215. An rgbsl value writes only mode and rgb, not s
    // or l.
    EXPECT_EQ(written(white.get(), "Color", "\t"), "\t\tColor\n\t\t{\n\t\t\tmode rgbsl\n\t\t\trgb 16777215\n\t\t}\n");
    // Kind 3 is plain rgb (mode 3) yet writes "mode rgbsl". 0xf0f0f0 is 15790320.
    EXPECT_EQ(written(light.get(), "Color2", ""), "\tColor2\n\t{\n\t\tmode rgbsl\n\t\trgb 15790320\n\t}\n");
    EXPECT_EQ(written(hot.get(), "Color", ""), "\tColor\n\t{\n\t\tmode blackbody\n\t\tkelvin 6500\n\t}\n");
    // A spectrum-mode value writes every band as sampleN with six decimals.
    flat->mode = SPECTRUM_MODE_SPECTRUM;
    flat->samples[1] = 0.25;
    flat->samples[15] = 2.5;
    std::string samples;
    for (int i = 0; i < spectrum_bands; ++i)
        samples += "\t\tsample" + std::to_string(i) + (i == 1 ? " 0.250000\n" : i == 15 ? " 2.500000\n" : " 1.000000\n");
    EXPECT_EQ(written(flat.get(), "Color", ""), "\tColor\n\t{\n\t\tmode spectrum\n" + samples + "\t}\n");
}

TEST(custom_spectrum, reading_applies_saturation_and_lightness_once) {
    value_ptr v = new_colour(1);
    // rgb 255 at s 0 becomes grey 255 in each channel, then 255 * 128 / 255 = 128, giving
    // 0x808080. s and l return to 255 so they are not applied twice.
    read(v.get(), "Color\n{\nmode rgbsl\nrgb 255\ns 0\nl 128\n}\n");
    EXPECT_EQ(v->mode, SPECTRUM_MODE_RGBSL);
    EXPECT_EQ(v->rgb, 0x808080u);
    EXPECT_EQ(v->s, 255);
    EXPECT_EQ(v->l, 255);
    expect_equal_spectrum(v->spectrum, rgbsl_spectrum(128 / 255.0f, 128 / 255.0f, 128 / 255.0f));
}

TEST(custom_spectrum, reading_by_mode) {
    {
        // A blackbody group with no kelvin key sets 6500, overwriting the 3000 already held.
        SCOPED_TRACE("blackbody alone takes 6500 K");
        value_ptr v = new_colour(1);
        v->kelvin = 3000;
        read(v.get(), "color\n{\nmode Blackbody\n}\n");
        EXPECT_EQ(v->mode, SPECTRUM_MODE_BLACKBODY);
        EXPECT_EQ(v->kelvin, 6500);
        spectrum_t expected;
        blackbody_spectrum(expected, 6500);
        expect_equal_spectrum(v->spectrum, expected);
    }
    {
        SCOPED_TRACE("plain rgb stays plain rgb");
        value_ptr v = new_colour(3);
        // A plain-rgb value keeps its mode whatever word is read, and with no rgb key its rgb
        // reads as 0xffffff.
        read(v.get(), "Color\n{\nmode spectrum\n}\n");
        EXPECT_EQ(v->mode, SPECTRUM_MODE_PLAIN_RGB);
        EXPECT_EQ(v->rgb, 0xffffffu);
        EXPECT_FLOAT_EQ(v->plain_rgb()[0], 1.0f);
        // 65280 is 0x00ff00. The saturation tests treat the high byte as blue, so this sets only
        // green.
        read(v.get(), "Color\n{\nmode rgbsl\nrgb 65280\n}\n");
        EXPECT_EQ(v->mode, SPECTRUM_MODE_PLAIN_RGB);
        EXPECT_FLOAT_EQ(v->plain_rgb()[1], 1.0f);
        EXPECT_FLOAT_EQ(v->plain_rgb()[0], 0.0f);
    }
    {
        SCOPED_TRACE("no mode reads as rgbsl");
        value_ptr v = new_colour(9);
        // With no mode key, even a blackbody value becomes rgbsl.
        read(v.get(), "Color\n{\nrgb 16\n}\n");
        EXPECT_EQ(v->mode, SPECTRUM_MODE_RGBSL);
        EXPECT_EQ(v->rgb, 16u);
    }
    {
        SCOPED_TRACE("an unknown word keeps the mode and kelvin");
        value_ptr v = new_colour(9);
        v->kelvin = 4000;
        // An unrecognised mode word leaves both the mode and the stored kelvin alone; the 9000 in
        // the text is not taken.
        read(v.get(), "Color\n{\nmode sepia\nkelvin 9000\n}\n");
        EXPECT_EQ(v->mode, SPECTRUM_MODE_BLACKBODY);
        EXPECT_EQ(v->kelvin, 4000);
    }
    {
        SCOPED_TRACE("a missing group changes nothing");
        value_ptr v = new_colour(0);
        // Only the group named "Color" is read, so a text with just "Other" leaves the value
        // untouched.
        read(v.get(), "Other\n{\nmode blackbody\n}\n");
        EXPECT_EQ(v->mode, SPECTRUM_MODE_RGBSL);
        EXPECT_EQ(v->rgb, 0x808080u);
    }
}

TEST(custom_spectrum, spectrum_mode_round_trip_keeps_the_samples) {
    value_ptr v = new_colour(1);
    v->mode = SPECTRUM_MODE_SPECTRUM;
    // Steps of 0.0625 print exactly with six decimals, so exact equality holds after the round
    // trip.
    for (int i = 0; i < spectrum_bands; ++i) v->samples[i] = 0.0625 * i - 0.25;  // exact in the text
    v->update_spectrum();
    const std::string text = written(v.get(), "Color", "");
    value_ptr fresh = new_colour(0);
    read(fresh.get(), text);
    EXPECT_EQ(fresh->mode, SPECTRUM_MODE_SPECTRUM);
    for (int i = 0; i < spectrum_bands; ++i) {
        EXPECT_EQ(fresh->samples[i], v->samples[i]) << i;
        // In spectrum mode the samples become the spectrum unchanged.
        EXPECT_EQ(fresh->spectrum[i], v->samples[i]) << i;
    }
    // Texts written before the sample rows existed keep the samples a value
    // already has (1.0 in a fresh one).
    value_ptr old = new_colour(1);
    old->samples[3] = 0.5;
    // Only sample4 is given, so band 3 keeps 0.5, band 4 takes 0.75 and band 5 keeps 1.0.
    read(old.get(), "Color\n{\nmode spectrum\nsample4 0.75\n}\n");
    EXPECT_EQ(old->mode, SPECTRUM_MODE_SPECTRUM);
    EXPECT_EQ(old->spectrum[3], 0.5);
    EXPECT_EQ(old->spectrum[4], 0.75);
    EXPECT_EQ(old->spectrum[5], 1.0);
}

TEST(custom_spectrum, unpack_keeps_the_spectrum_bytes) {
    value_ptr source = new_colour(1), target = new_colour(0);
    source->spectrum[5] = 42.0;  // inconsistent with its mode on purpose
    source->rgb = 0x0000ff;
    source->s = 0;
    source->l = 128;
    // The spectrum bytes are copied as they are (42 survives), but rgb is run through s 0 and l
    // 128 like reading: 0x0000ff becomes 0x808080, and s and l reset to 255.
    custom_spectrum.unpack(target.get(), source.get());
    EXPECT_EQ(target->spectrum[5], 42.0);
    EXPECT_EQ(target->rgb, 0x808080u);
    EXPECT_EQ(target->s, 255);
    EXPECT_EQ(target->l, 255);
}

TEST(custom_spectrum, saturation_and_lightness) {
    // At s 255 and l 255 each channel comes back unchanged.
    EXPECT_EQ(apply_saturation_lightness(0x123456, 255, 255), 0x123456u);
    // s 0 makes every channel 255, then 255 * 200 / 255 = 200 = 0xc8.
    EXPECT_EQ(apply_saturation_lightness(0x123456, 0, 200), 0xc8c8c8u);
    EXPECT_EQ(apply_saturation_lightness(0x123456, 128, 0), 0u);
    // Blue 100 at s 128: (12800 + 255 * 127) / 255 = 177, then 177 * 200 / 255 = 138;
    // red and green 0: 127, then 99.
    EXPECT_EQ(apply_saturation_lightness(0x640000, 128, 200), 0x8a6363u);
    // The top byte is ignored: 0xff123456 gives 0x123456.
    EXPECT_EQ(apply_saturation_lightness(0xff123456, 255, 255), 0x123456u);
}

}  // namespace
