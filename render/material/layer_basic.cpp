/*
 * The basic layer kind: it builds its reflectance, Fresnel, roughness, transmittance, sub-surface
 * and coating blocks, plus a second reflectance and Fresnel pair for the coating. read_rows first
 * lets the base read the weight row, then copies every colour, map and scalar the accessors at a
 * hit need into mapped_row_t members. Those accessors turn map values into the rows' units.
 * create_brdf reads the mode rows live and passes them to brdf_basic_c as flags. Transmittance and
 * scattering colours come from a packed RGB turned into a spectrum, while reflectance colours
 * carry their bands directly.
 */
#include "render/material/layer_basic.h"

#include <cmath>

#include "render/engine/ray_hit.h"
#include "render/material/brdf_basic.h"
#include "render/material/map.h"
#include "render/material/rgb_spectrum.h"
#include "render/scene/custom_map.h"
#include "render/scene/custom_nd.h"
#include "render/scene/custom_spectrum.h"

namespace {

// Blocks 1 and 7: the colours at 0 and 90 degrees with their maps.
void create_reflectance(pblock_c& block, const char* name, void* owner) {
    // Colour 0 starts from the grey spectrum kind and colour 90 from the white one, each paired
    // with a colour map on the same row.
    block.create(name, "Reflectance", owner,
                 {PBLOCK_TAG_BEGIN,
                  PBLOCK_TAG_LABEL, "Ref 0\xBA",
                  REFLECTANCE_COLOR0, "Color0", "Reflectance color at 0\xBA", PDATA_CUSTOM,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1, PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_GREY,
                      PBLOCK_TAG_WIDTH, 70, PBLOCK_TAG_END,
                  REFLECTANCE_MAP0, "Map0", "Reflectance color map", PDATA_CUSTOM,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1, PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_COLOR,
                      PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_LABEL, "Ref 90\xBA",
                  REFLECTANCE_COLOR1, "Color1", "Reflectance color at 90\xBA", PDATA_CUSTOM,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1, PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_WHITE,
                      PBLOCK_TAG_WIDTH, 70, PBLOCK_TAG_END,
                  REFLECTANCE_MAP1, "Map1", "Reflectance color map", PDATA_CUSTOM,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1, PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_COLOR,
                      PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_END});
}

// Blocks 2 and 8: the index row.
void create_fresnel(pblock_c& block, const char* name, void* owner) {
    // A single custom index row. The accessors fall back to 1.0 when it holds no index value.
    block.create(name, "Fresnel", owner,
                 {PBLOCK_TAG_BEGIN,
                  FRESNEL_ND, "nd", "Index of Refraction at 589.2 nm", PDATA_CUSTOM,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1, PBLOCK_TAG_CUSTOM, &custom_nd, 0, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
}

// A map's value, NaN taken as 0, kept in 0..1.
float unit_clamp(float v) { return v > 1 ? 1.0f : v > 0 ? v : 0.0f; }

double length_squared(const double v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

// Precondition: length2 > 0, which apply_bump checks first. Otherwise the scale is infinite or
// NaN.
void scale_to_unit(double v[3], double length2) {
    const double s = 1 / std::sqrt(length2);
    for (int32_t i = 0; i < 3; ++i) v[i] *= s;
}

}  // namespace

layer_basic_c::layer_basic_c() {
    // Only the three Mode combos below name self as listener, so a mode change reaches notify,
    // while value edits do not.
    pnotifier_c* self = this;
    create_reflectance(blocks[BASIC_BLOCK_REFLECTANCE], "reflectance", this);
    create_fresnel(blocks[BASIC_BLOCK_FRESNEL], "fresnel", this);
    // Roughness and anisotropy rows are in 0..100 and rotation in 0..360 degrees. Each pairs with
    // a scalar map, and the bump row is a map alone, with no value.
    blocks[BASIC_BLOCK_ROUGHNESS].create(
        "roughness", "Roughness", this,
        {PBLOCK_TAG_BEGIN,
         PBLOCK_TAG_LABEL, "Roughness",
         ROUGHNESS_ROUGHNESS, "Roughness", "Surface roughness", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1, PBLOCK_TAG_WIDTH, 64,
             PBLOCK_TAG_DEFAULT, 100.0, PBLOCK_TAG_RANGE, 0.0, 100.0, PBLOCK_TAG_STEP, 1.0, PBLOCK_TAG_END,
         ROUGHNESS_MAP, "Roughmap", "Roughness map", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_SCALAR, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Anisotropy",
         ROUGHNESS_ANISOTROPY, "Anisotropy", "Surface anisotropy", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1, PBLOCK_TAG_WIDTH, 64,
             PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_RANGE, 0.0, 100.0, PBLOCK_TAG_STEP, 1.0, PBLOCK_TAG_END,
         ROUGHNESS_ANISOMAP, "Anisomap", "Anisotropy map", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_SCALAR, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Rotation",
         ROUGHNESS_ROTATION, "Rotation", "Anisotropy rotation", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1, PBLOCK_TAG_WIDTH, 64,
             PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_RANGE, 0.0, 360.0, PBLOCK_TAG_STEP, 5.0, PBLOCK_TAG_END,
         ROUGHNESS_ROTMAP, "Rotmap", "Anisotropy rotation map", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_SCALAR, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         ROUGHNESS_BUMP, "Bump", "Bump map", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_BUMP, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // Absorption is entered in cm, and get_absorption scales it to scene units. Each of the two
    // features has its own check row, which the accessors test before reading the value.
    blocks[BASIC_BLOCK_TRANSMITTANCE].create(
        "transmittance", "Transmittance", this,
        {PBLOCK_TAG_BEGIN,
         TRANSMITTANCE_MODE, "Mode", "Transmittance mode", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3, "No transmittance", "Dielectric transmittance", "Ghost glass",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "Color",
         TRANSMITTANCE_COLOR, "Color", "Transmittance color", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_WHITE, PBLOCK_TAG_WIDTH, 70, PBLOCK_TAG_END,
         TRANSMITTANCE_MAP, "Map", "Transmittance map", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_COLOR, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Absorption",
         TRANSMITTANCE_USE_ABSORPTION, "UseAbsorption", "Enable absorption", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         TRANSMITTANCE_ABSORPTION, "Absorption", "Transmittance absorption", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 25.0, PBLOCK_TAG_RANGE, 0.01, 10000.0, PBLOCK_TAG_STEP, 0.1,
             PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Dispersion",
         TRANSMITTANCE_USE_ABBE, "UseAbbe", "Enable dispersion", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         TRANSMITTANCE_ABBE, "Abbe", "Abbe number", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 63.5, PBLOCK_TAG_RANGE, 1.0, 1000.0, PBLOCK_TAG_STEP, 1.0,
             PBLOCK_TAG_UNITS, "Abbe", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_END});
    // Absorption and density share the range 0.001..10000, whose lower bound keeps both away from
    // zero for the walk that divides by them.
    blocks[BASIC_BLOCK_SSS].create(
        "sss", "Sub-surface scattering", this,
        {PBLOCK_TAG_BEGIN,
         SSS_MODE, "Mode", "Scattering mode", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3,
                 "No scattering", "Isotropic scattering", "Single-sheet scattering (S5)",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "Color",
         SSS_COLOR, "Color", "Transmittance color", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_WHITE, PBLOCK_TAG_WIDTH, 70, PBLOCK_TAG_END,
         SSS_MAP, "Map", "Transmittance map", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_COLOR, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         SSS_ABSORPTION, "Absorption", "Transmittance absorption", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 2.5, PBLOCK_TAG_RANGE, 0.001, 10000.0, PBLOCK_TAG_STEP, 0.1,
             PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_END,
         SSS_DENSITY, "Density", "Subsurface density", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 2.5, PBLOCK_TAG_RANGE, 0.001, 10000.0, PBLOCK_TAG_STEP, 10.0,
             PBLOCK_TAG_UNITS, "1/cm", PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // Min and Max bound the thickness only when the thickness map is active. Otherwise the
    // Thickness row applies directly.
    blocks[BASIC_BLOCK_COATING].create(
        "coating", "Thin-film interference", this,
        {PBLOCK_TAG_BEGIN,
         COATING_MODE, "Mode", "Interference mode", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3, "No coating", "Plastic coating", "Thin-film coating",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "Thickness",
         COATING_THICKNESS, "Thickness", "Coating thickness", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1, PBLOCK_TAG_WIDTH, 80,
             PBLOCK_TAG_DEFAULT, 400.0, PBLOCK_TAG_RANGE, 10.0, 10000.0, PBLOCK_TAG_STEP, 1.0,
             PBLOCK_TAG_UNITS, "nm", PBLOCK_TAG_END,
         COATING_THICKMAP, "Thickmap", "Thickness map", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_SCALAR, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Map bounds",
         COATING_MIN, "Min", "Map min thickness", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1, PBLOCK_TAG_WIDTH, 80,
             PBLOCK_TAG_DEFAULT, 100.0, PBLOCK_TAG_RANGE, 10.0, 10000.0, PBLOCK_TAG_STEP, 1.0,
             PBLOCK_TAG_UNITS, "nm", PBLOCK_TAG_END,
         COATING_MAX, "Max", "Map max thickness", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 500.0, PBLOCK_TAG_RANGE, 10.0, 10000.0, PBLOCK_TAG_STEP, 1.0,
             PBLOCK_TAG_UNITS, "nm", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_END});
    // The same builders are reused, so the coating blocks have the same value ids as the main
    // pair, which read_rows and get_map rely on.
    create_reflectance(blocks[BASIC_BLOCK_COA_REFLECTANCE], "coa_reflectance", this);
    create_fresnel(blocks[BASIC_BLOCK_COA_FRESNEL], "coa_fresnel", this);
    // In this constructor the call resolves to layer_basic_c::read_rows, now that every block
    // exists, so the cached rows start out valid.
    read_rows();
}

std::unique_ptr<brdf_c> layer_basic_c::create_brdf() {
    // The mode rows are read live. The resulting BRDF keeps them only as the flags below, so a
    // mode change needs a new update.
    const int32_t transmittance = blocks[BASIC_BLOCK_TRANSMITTANCE].get_int(TRANSMITTANCE_MODE);
    const int32_t sss = blocks[BASIC_BLOCK_SSS].get_int(SSS_MODE);
    // The walk divides by the density: kept inside the row's range.
    return std::make_unique<brdf_basic_c>(this, transmittance != TRANSMITTANCE_NONE, transmittance == TRANSMITTANCE_GHOST,
                                          sss != SSS_NONE, sss == SSS_SINGLE_SHEET,
                                          blocks[BASIC_BLOCK_SSS].limited_float(SSS_DENSITY),
                                          blocks[BASIC_BLOCK_COATING].get_int(COATING_MODE));
}

// The base goes first. Each row comes from read_mapped, whose value starts at 0, so the stored
// value is set after it.
void layer_basic_c::read_rows() {
    layer_c::read_rows();
    color0 = read_color(BASIC_BLOCK_REFLECTANCE, REFLECTANCE_COLOR0, REFLECTANCE_MAP0);
    color90 = read_color(BASIC_BLOCK_REFLECTANCE, REFLECTANCE_COLOR1, REFLECTANCE_MAP1);
    coating0 = read_color(BASIC_BLOCK_COA_REFLECTANCE, REFLECTANCE_COLOR0, REFLECTANCE_MAP0);
    coating90 = read_color(BASIC_BLOCK_COA_REFLECTANCE, REFLECTANCE_COLOR1, REFLECTANCE_MAP1);
    // These two colours go through read_packed, unlike the reflectance pairs above.
    transmittance_color = read_packed(BASIC_BLOCK_TRANSMITTANCE, TRANSMITTANCE_COLOR, TRANSMITTANCE_MAP);
    sss_color = read_packed(BASIC_BLOCK_SSS, SSS_COLOR, SSS_MAP);
    const pblock_c& rough = blocks[BASIC_BLOCK_ROUGHNESS];
    roughness = read_mapped(BASIC_BLOCK_ROUGHNESS, ROUGHNESS_MAP);
    roughness.value = rough.limited_float(ROUGHNESS_ROUGHNESS);
    anisotropy = read_mapped(BASIC_BLOCK_ROUGHNESS, ROUGHNESS_ANISOMAP);
    anisotropy.value = rough.limited_float(ROUGHNESS_ANISOTROPY);
    rotation = read_mapped(BASIC_BLOCK_ROUGHNESS, ROUGHNESS_ROTMAP);
    rotation.value = rough.limited_float(ROUGHNESS_ROTATION);
    // Bump has only a map, so apply_bump tests bump.map alone.
    bump = read_mapped(BASIC_BLOCK_ROUGHNESS, ROUGHNESS_BUMP);
    const pblock_c& coating = blocks[BASIC_BLOCK_COATING];
    thickness = read_mapped(BASIC_BLOCK_COATING, COATING_THICKMAP);
    thickness.value = coating.limited_float(COATING_THICKNESS);
    // Plain bounds, not mapped rows: get_coating_thickness reads them only when the thickness map
    // is active.
    thickness_min = coating.limited_float(COATING_MIN);
    thickness_max = coating.limited_float(COATING_MAX);
}

// Like read_color, but it takes the colour from packed RGB: the low byte is red, the next green
// and the third blue, each divided by 255. For example, 0x00ff80 gives (0.5, 1, 0).
layer_c::mapped_row_t layer_basic_c::read_packed(int32_t block, int32_t color_value, int32_t map_value) const {
    mapped_row_t row = read_mapped(block, map_value);
    if (const spectrum_value_t* color = color_row(block, color_value)) {
        color3_t rgb{{float(color->rgb & 0xff) / 255.0f, float((color->rgb >> 8) & 0xff) / 255.0f,
                      float((color->rgb >> 16) & 0xff) / 255.0f}};
        rgb_to_spectrum(row.color, rgb, true);
        row.has_color = true;
    }
    return row;
}

void layer_basic_c::get_color(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit, spectrum_t& out) const {
    color_at(color0, thread, tree, hit, out);
}

void layer_basic_c::get_color90(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit,
                                spectrum_t& out) const {
    color_at(color90, thread, tree, hit, out);
}

void layer_basic_c::get_coating_color(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit,
                                      spectrum_t& out) const {
    color_at(coating0, thread, tree, hit, out);
}

void layer_basic_c::get_coating_color90(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit,
                                        spectrum_t& out) const {
    color_at(coating90, thread, tree, hit, out);
}

void layer_basic_c::get_transmittance_color(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit,
                                            spectrum_t& out) const {
    color_at(transmittance_color, thread, tree, hit, out);
}

void layer_basic_c::get_sss_color(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit,
                                  spectrum_t& out) const {
    color_at(sss_color, thread, tree, hit, out);
}

// No range check: callers pass only the two Fresnel blocks. A row whose custom type is not the
// index type gives null.
const lvx_nd_c* layer_basic_c::nd_row(int32_t block) const {
    const pvalue_c* v = blocks[block].value(FRESNEL_ND);
    return v && v->custom == &custom_nd ? static_cast<const lvx_nd_c*>(v->custom_data) : nullptr;
}

// The index rows keep their value inside 1..1000, so ratios never divide by 0.
double layer_basic_c::get_ior() const {
    // With no index value, the result is 1.0, the same as the base's default.
    const lvx_nd_c* nd = nd_row(BASIC_BLOCK_FRESNEL);
    return nd ? nd->index() : 1.0;
}

double layer_basic_c::get_coating_ior() const {
    const lvx_nd_c* nd = nd_row(BASIC_BLOCK_COA_FRESNEL);
    return nd ? nd->index() : 1.0;
}

// Only the main Fresnel block is asked. Without a custom curve, eval_color uses the angle blend
// instead.
bool layer_basic_c::get_fresnel_curve(float& cutoff, float& bending) const {
    const lvx_nd_c* nd = nd_row(BASIC_BLOCK_FRESNEL);
    if (!nd || !nd->custom()) return false;
    cutoff = nd->cutoff();
    bending = nd->bending();
    return true;
}

float layer_basic_c::get_coating_thickness(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit) const {
    float v;
    if (!scalar_at(thickness, thread, tree, hit, v)) return float(thickness.value);
    // The map runs from Max at 0 to Min at 1. For example, Min 100, Max 500 and map 0.25 give 500
    // + 0.25 × (100 - 500) = 400 nm.
    return thickness_max + v * (thickness_min - thickness_max);
}

float layer_basic_c::get_roughness(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit) const {
    float v;
    // The map value is clamped to 0..1 and scaled by 99, so 0.5 gives 49.5 and NaN gives 0.
    // Without a map, the row's 0..100 holds.
    if (scalar_at(roughness, thread, tree, hit, v)) return unit_clamp(v) * 99.0f;
    return float(roughness.value);
}

float layer_basic_c::get_anisotropy(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit) const {
    float v;
    // A map value is returned as it is, while the row's percent is divided by 100, e.g. 40 becomes
    // 0.4.
    if (scalar_at(anisotropy, thread, tree, hit, v)) return v;
    return float(anisotropy.value) / 100.0f;
}

float layer_basic_c::get_anisotropy_rotation(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit) const {
    float v;
    // The map's 0..1 covers a full turn, e.g. 0.25 gives 90 degrees. The row is already in
    // degrees.
    if (scalar_at(rotation, thread, tree, hit, v)) return v * 360.0f;
    return float(rotation.value);
}

// Without a bump map the hit is left unchanged. b holds the tilted normal's components along
// tangent_u, tangent_v and the normal.
void layer_basic_c::apply_bump(lvx_thread_c& thread, const ray_query_c& tree, ray_hit_t& hit) const {
    if (!bump.map) return;
    float b[3];
    bump.map->bump_normal(&thread, &tree, &hit, hit.uv, b);
    const double lt = length_squared(hit.tangent_u), lb = length_squared(hit.tangent_v);
    // The negated tests also reject NaN lengths. On a degenerate tangent the hit is returned
    // untouched.
    if (!(lt > 1e-10) || !(lb > 1e-10)) return;
    // The tangents are rewritten as unit vectors here, before the new normal is checked, so they
    // stay normalized even if the normal is kept.
    scale_to_unit(hit.tangent_u, lt);
    scale_to_unit(hit.tangent_v, lb);
    double n[3];
    // The frame's normal is used as stored, and only the resulting n is normalized.
    for (int32_t i = 0; i < 3; ++i) n[i] = hit.tangent_u[i] * b[0] + hit.tangent_v[i] * b[1] + hit.normal[i] * b[2];
    const double ln = length_squared(n);
    // A near-zero n leaves the old normal in place.
    if (!(ln > 1e-10)) return;
    scale_to_unit(n, ln);
    for (int32_t i = 0; i < 3; ++i) hit.normal[i] = n[i];
}

bool layer_basic_c::get_absorption(double& distance) const {
    const pblock_c& transmittance = blocks[BASIC_BLOCK_TRANSMITTANCE];
    // With absorption off, the function returns false and distance is untouched.
    if (transmittance.get_int(TRANSMITTANCE_USE_ABSORPTION) == 0) return false;
    // For example, the default 25 cm becomes 25 × units_per_cm scene units.
    distance = transmittance.limited_float(TRANSMITTANCE_ABSORPTION) * units_per_cm;
    return true;
}

// Kept inside the row's range: the walk divides by it.
void layer_basic_c::get_sss_absorption(double& distance) const {
    // Read from the block on each call, not from a cached row.
    distance = blocks[BASIC_BLOCK_SSS].limited_float(SSS_ABSORPTION) * units_per_cm;
}

bool layer_basic_c::get_abbe(double& abbe) const {
    const pblock_c& transmittance = blocks[BASIC_BLOCK_TRANSMITTANCE];
    // With dispersion off, abbe is untouched. When on, the row keeps it within 1..1000.
    if (transmittance.get_int(TRANSMITTANCE_USE_ABBE) == 0) return false;
    abbe = transmittance.limited_float(TRANSMITTANCE_ABBE);
    return true;
}

// Read from the block directly, like the other non-hit accessors.
bool layer_basic_c::is_single_sheet() const { return blocks[BASIC_BLOCK_SSS].get_int(SSS_MODE) == SSS_SINGLE_SHEET; }

lvx_map_c* layer_basic_c::get_map(int32_t index) const {
    static constexpr struct {
        int32_t block, value;
    } slots[11] = {
        {BASIC_BLOCK_REFLECTANCE, REFLECTANCE_MAP0},     {BASIC_BLOCK_REFLECTANCE, REFLECTANCE_MAP1},
        {BASIC_BLOCK_ROUGHNESS, ROUGHNESS_MAP},          {BASIC_BLOCK_ROUGHNESS, ROUGHNESS_ANISOMAP},
        {BASIC_BLOCK_ROUGHNESS, ROUGHNESS_ROTMAP},       {BASIC_BLOCK_ROUGHNESS, ROUGHNESS_BUMP},
        {BASIC_BLOCK_TRANSMITTANCE, TRANSMITTANCE_MAP},  {BASIC_BLOCK_SSS, SSS_MAP},
        {BASIC_BLOCK_COATING, COATING_THICKMAP},         {BASIC_BLOCK_COA_REFLECTANCE, REFLECTANCE_MAP0},
        {BASIC_BLOCK_COA_REFLECTANCE, REFLECTANCE_MAP1},
    };
    // Indices 0..9 pick their own slot. Index 10, and every index outside 0..9, resolves to the
    // last slot, the coating's 90-degree map.
    const auto& slot = slots[index >= 0 && index < 10 ? index : 10];
    return map_row(slot.block, slot.value);
}
