#pragma once
// Ray and overlap tests on plain arrays: a vector is three consecutive values
// (x, y, z), a plane four (unit normal, then d with n.p = d), a box six
// (minimum corner, then maximum corner). Single precision unless the name
// ends in _d. Hit distances are in units of the direction's length.

// Fills a and b so that a, b and v are mutually perpendicular (a and b of unit
// length, v of any length). Returns the length of b before normalising; a zero
// v gives 0 and leaves a and b zero.
float vec3_basis(const float* v, float* a, float* b);

// False only when the ray is parallel to the plane; t may be negative.
bool ray_plane_hit(const float* origin, const float* direction, const float* plane, float& t);

// Entry distance into the infinite cylinder around the axis line.
bool ray_cylinder_hit(const float* origin, const float* direction, const float* axis_point,
                      const float* axis_direction, float radius, float& t);

// Direction of unit length. The single-precision test always reports the near
// intersection (negative from inside); the double one moves on to the far one
// when the near one is not ahead of the origin.
bool ray_sphere_hit(const float* origin, const float* direction, const float* centre, float radius,
                    float& t);
bool ray_sphere_hit_d(const double* origin, const double* direction, const double* centre,
                      double radius, double& t);

// Barycentric u (towards p1) and v (towards p2); t may be negative. u and v are
// written as soon as they are known, even when the test then fails.
bool ray_triangle_hit(const float* origin, const float* direction, const float* p0, const float* p1,
                      const float* p2, float& t, float& u, float& v);
bool ray_triangle_hit_d(const double* origin, const double* direction, const double* p0,
                        const double* p1, const double* p2, double& t, double& u, double& v);

// Entry distance into the box; an origin inside gives t = 0.
bool ray_box_hit(const float* origin, const float* direction, const float* box, float& t);

// Separating-axis test; touching counts as overlap.
bool tri_box_overlap(const float* p0, const float* p1, const float* p2, const float* box);
