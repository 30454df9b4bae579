#pragma once
// The glossy microfacet lobe of a basic layer: Phong-distributed normals
// about the shading normal, optionally stretched along a tangent frame, and
// the tabulated share of the lobe that a reflection loses below the surface.

// The share of a lobe of this roughness (0..100) that falls below the surface
// for a direction arriving at this cosine, bilinear in glossy_energy_table,
// in its fixed point (32768 = 1).
float glossy_energy_loss(double cosine, float roughness);

class glossy_lobe_c {
public:
    // n: unit shading normal; tangent_v: the hit's second tangent, which
    // orients an anisotropic lobe (anisotropy 0..1, rotation in degrees).
    glossy_lobe_c(const double n[3], const double tangent_v[3], float roughness, float anisotropy,
                  float rotation_degrees);

    // A microfacet normal from two numbers in [0, 1], unit length.
    void sample_normal(double u1, double u2, double m[3]) const;
    // 2 pi times the probability density (over solid angle) with which
    // sample_normal gives the unit normal m, whose cosine to n is nm:
    // (G + 1) nm^G for an isotropic lobe.
    double density(const double m[3], double nm) const;

    double n[3];
    double gr;  // Phong exponent of the roughness
    bool anisotropic;
    double ga;  // exponent along x
    double x[3], y[3];
};
