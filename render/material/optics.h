#pragma once
// Fresnel reflectance and mirror and refraction directions shared by the
// layers, the BRDFs and the index-of-refraction editor. Vectors are three
// doubles.

// A layer's user Fresnel curve: 0 while the cosine (clamped to 0..1) is above
// the cosine k of the cut-off angle (degrees), else ((k - cosine) / max(k,
// 0.01)) ^ (1 / (0.1 x bending)), in single precision. A bending of 0 or less
// acts as a vanishing one: weight 0 wherever the curve stays below 1.
void fresnel_curve(double& weight, float cutoff_degrees, float bending, double cosine);

// Unpolarised reflectance at a dielectric boundary. ratio is the index of the
// far side over the near side when entering; when exiting, the ratio stored on
// entering. A refraction sine above 1 gives reflectance 1 and sets
// total_reflection. A ratio that is not positive is taken as 1 (no boundary).
void fresnel_dielectric(double& reflectance, bool exiting, double ratio, double cosine, bool& total_reflection);

// Refracts d through the normal n facing against it with eta = near index
// over far index, normalised. No total-reflection test: the root is clamped
// at 0, which gives the grazing direction.
void refract_direction(const double d[3], const double n[3], double eta, double out[3]);

// d mirrored about the normal n, normalised. out may be d.
void reflect_direction(double out[3], const double d[3], const double n[3]);
