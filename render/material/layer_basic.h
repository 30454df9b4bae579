#pragma once
// A reflecting surface that may transmit, scatter under the surface and
// carry a coating. Its BRDF reads colours, indices and roughness from it at
// every hit, so texture maps apply everywhere.

#include <cstdint>

#include "render/material/layer.h"
#include "render/material/scene_units.h"

class lvx_nd_c;

enum BASIC_BLOCK : int32_t {
    BASIC_BLOCK_REFLECTANCE = 1,
    BASIC_BLOCK_FRESNEL = 2,
    BASIC_BLOCK_ROUGHNESS = 3,
    BASIC_BLOCK_TRANSMITTANCE = 4,
    BASIC_BLOCK_SSS = 5,
    BASIC_BLOCK_COATING = 6,
    BASIC_BLOCK_COA_REFLECTANCE = 7,
    BASIC_BLOCK_COA_FRESNEL = 8,
};

// "reflectance" and "coa_reflectance".
enum REFLECTANCE_VALUE : int32_t { REFLECTANCE_COLOR0, REFLECTANCE_MAP0, REFLECTANCE_COLOR1, REFLECTANCE_MAP1 };
// "fresnel" and "coa_fresnel".
enum FRESNEL_VALUE : int32_t { FRESNEL_ND = 0 };
enum ROUGHNESS_VALUE : int32_t {
    ROUGHNESS_ROUGHNESS, ROUGHNESS_MAP, ROUGHNESS_ANISOTROPY, ROUGHNESS_ANISOMAP, ROUGHNESS_ROTATION,
    ROUGHNESS_ROTMAP, ROUGHNESS_BUMP,
};
enum TRANSMITTANCE_VALUE : int32_t {
    TRANSMITTANCE_MODE, TRANSMITTANCE_COLOR, TRANSMITTANCE_MAP, TRANSMITTANCE_USE_ABSORPTION,
    TRANSMITTANCE_ABSORPTION, TRANSMITTANCE_USE_ABBE, TRANSMITTANCE_ABBE,
};
enum TRANSMITTANCE_MODE : int32_t { TRANSMITTANCE_NONE = 0, TRANSMITTANCE_DIELECTRIC = 1, TRANSMITTANCE_GHOST = 2 };
enum SSS_VALUE : int32_t { SSS_MODE, SSS_COLOR, SSS_MAP, SSS_ABSORPTION, SSS_DENSITY };
enum SSS_MODE : int32_t { SSS_NONE = 0, SSS_ISOTROPIC = 1, SSS_SINGLE_SHEET = 2 };
enum COATING_VALUE : int32_t { COATING_MODE, COATING_THICKNESS, COATING_THICKMAP, COATING_MIN, COATING_MAX };
enum COATING_MODE : int32_t { COATING_NONE = 0, COATING_PLASTIC = 1, COATING_THIN_FILM = 2 };

class layer_basic_c : public layer_c {
public:
    layer_basic_c();

    int32_t block_count() const override { return 9; }
    int32_t type_id() const override { return LAYER_BASIC; }
    std::unique_ptr<brdf_c> create_brdf() override;

    void get_color(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit, spectrum_t& out) const override;
    void get_color90(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit, spectrum_t& out) const override;
    void get_coating_color(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit,
                           spectrum_t& out) const override;
    void get_coating_color90(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit,
                             spectrum_t& out) const override;
    // The map's spectrum, or the row's packed 8-bit colour taken as linear
    // RGB whatever the row's mode.
    void get_transmittance_color(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit,
                                 spectrum_t& out) const override;
    void get_sss_color(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit,
                       spectrum_t& out) const override;
    double get_ior() const override;
    double get_coating_ior() const override;
    bool get_fresnel_curve(float& cutoff, float& bending) const override;
    // Thickmap v: Max + v (Min - Max).
    float get_coating_thickness(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit) const override;
    // Roughmap v: clamp(v, 0, 1) x 99.
    float get_roughness(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit) const override;
    // Anisomap unscaled, the row / 100.
    float get_anisotropy(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit) const override;
    // Rotmap x 360, the row in degrees.
    float get_anisotropy_rotation(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit) const override;
    void apply_bump(lvx_thread_c& thread, const ray_query_c& tree, ray_hit_t& hit) const override;
    bool get_absorption(double& distance) const override;
    void get_sss_absorption(double& distance) const override;
    bool get_abbe(double& abbe) const override;
    bool is_single_sheet() const override;
    int32_t map_count() const override { return 11; }
    // Indices outside 0..10 give slot 10.
    lvx_map_c* get_map(int32_t index) const override;

protected:
    void read_rows() override;

private:
    const lvx_nd_c* nd_row(int32_t block) const;
    // The map row and the row's packed 8-bit colour as a spectrum.
    mapped_row_t read_packed(int32_t block, int32_t color_value, int32_t map_value) const;

    // The rows of the last update.
    mapped_row_t color0, color90, coating0, coating90;
    mapped_row_t transmittance_color, sss_color;
    mapped_row_t roughness, anisotropy, rotation;  // the values as the rows hold them
    mapped_row_t bump;
    mapped_row_t thickness;  // "Thickness", its map
    float thickness_min = 0, thickness_max = 0;
};
