/*
 * Maps BRDF permutations to and from table indices, spells their shader names and define blocks,
 * and picks a layer's BRDF kind from its roughness. brdf_index packs the kind above five one-bit
 * flags, so brdf_permutation gives a permutation back unchanged only while each flag is 0 or 1.
 */
#include "rt/engine/shader_set.h"

#include <cstdio>

int32_t brdf_index(const brdf_permutation_t& p) {
    // Glossy with the roughness, displacement and radiance maps: 32 + 8 + 2 + 1 = 43.
    return p.kind * 32 + p.weight_map * 16 + p.rough_map * 8 + p.bump_map * 4 + p.disp_map * 2 + p.radmap;
}

brdf_permutation_t brdf_permutation(int32_t index) {
    brdf_permutation_t p;
    p.kind = index >> 5;
    p.weight_map = (index >> 4) & 1;
    p.rough_map = (index >> 3) & 1;
    p.bump_map = (index >> 2) & 1;
    p.disp_map = (index >> 1) & 1;
    p.radmap = index & 1;
    return p;
}

std::string brdf_shader_name(const brdf_permutation_t& p, bool light_pass) {
    char name[32];
    std::snprintf(name, sizeof(name), light_pass ? "ozm_brdfI_%d%d%d%d%d%d" : "ozm_brdfD_%d%d%d%d%d%d", p.kind,
                  p.weight_map, p.rough_map, p.bump_map, p.disp_map, p.radmap);
    return name;
}

std::string brdf_defines(const brdf_permutation_t& p) {
    static const char* const kind_defines[4] = {"#define MIRROR\n", "#define GLOSSY\n", "#define ANISO\n",
                                                "#define DIFFUSE\n"};
    // The mask keeps the lookup within the four kind defines.
    std::string text = kind_defines[p.kind & 3];
    if (p.weight_map) text += "#define WEIGHTMAP\n";
    if (p.rough_map) text += "#define ROUGHMAP\n";
    if (p.bump_map) text += "#define BUMPMAP\n";
    if (p.disp_map) text += "#define DISPMAP\n";
    if (p.radmap) text += "#define RADMAP\n";
    return text;
}

int32_t brdf_kind_for_roughness(float roughness) {
    // The thresholds are strict: 0.001 and 99.999 are still glossy, 100 is diffuse.
    if (roughness < 0.001f) return brdf_mirror;
    if (roughness > 99.999f) return brdf_diffuse;
    return brdf_glossy;
}

brdf_layer_roughness_t brdf_layer_roughness(bool rough_map_active, float roughness) {
    brdf_layer_roughness_t out;
    // With a map the row's roughness is ignored, whatever its value.
    if (rough_map_active) {
        out.kind = brdf_glossy;
        out.rough_map = 1;
        out.roughness = 50;
    } else {
        out.kind = brdf_kind_for_roughness(roughness);
        out.roughness = roughness;
    }
    return out;
}
