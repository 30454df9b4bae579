#pragma once
// Warps from uniform numbers in [0, 1] to disk points and directions, in
// double precision.

// Shirley's concentric map of the unit square onto the unit disk.
void concentric_disk(double u1, double u2, double out[2]);
// The same, replacing u1 and u2 with x and y.
void concentric_disk_inplace(double& u1, double& u2);

void sample_uniform_sphere(double u1, double u2, double out[3]);

// Two unit vectors a and b orthogonal to the unit vector n and to each other.
void orthonormal_basis(const double n[3], double a[3], double b[3]);

// Cosine-distributed about the unit normal n (not normalised again).
void sample_cosine_direction(const double n[3], double u1, double u2, double out[3]);
