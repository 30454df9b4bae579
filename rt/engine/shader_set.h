#pragma once
// The BRDF shader set's permutations: six digits (BRDF kind, weight map,
// roughness map, bump map, displacement map, radiance map) name a shader,
// select its defines and its slot in the environment or light table.

#include <cstdint>
#include <string>

// BRDF kinds, the first digit of a permutation.
enum brdf_kind_e : int32_t { brdf_mirror = 0, brdf_glossy = 1, brdf_aniso = 2, brdf_diffuse = 3 };

// Shaders per table (environment pass, per-light pass): 4 kinds x 2^5 bits.
constexpr int32_t brdf_table_size = 128;

struct brdf_permutation_t {
    int32_t kind = brdf_mirror;
    int32_t weight_map = 0, rough_map = 0, bump_map = 0, disp_map = 0, radmap = 0;
};

// kind x 32 + weight x 16 + rough x 8 + bump x 4 + disp x 2 + radmap.
int32_t brdf_index(const brdf_permutation_t& p);
// The permutation at a table index (0..127); the inverse of brdf_index.
brdf_permutation_t brdf_permutation(int32_t index);

// "ozm_brdfD_kwrbdm" for the environment pass, "ozm_brdfI_kwrbdm" for the
// per-light pass.
std::string brdf_shader_name(const brdf_permutation_t& p, bool light_pass);

// The defines put before the pass's header: the kind's, then those of the
// set bits in the order weight, rough, bump, disp, radmap.
std::string brdf_defines(const brdf_permutation_t& p);

// The kind a layer's roughness (0..100) shades with: mirror below 0.001,
// diffuse above 99.999, glossy between (both ends included).
int32_t brdf_kind_for_roughness(float roughness);

// A basic layer's shading from its block "roughness": an active roughness map
// shades glossy at roughness 50 through the map; otherwise the row's
// roughness picks the kind.
struct brdf_layer_roughness_t {
    int32_t kind = brdf_mirror;
    int32_t rough_map = 0;
    float roughness = 100;
};
brdf_layer_roughness_t brdf_layer_roughness(bool rough_map_active, float roughness);
