/*
 * Implements the ray and overlap tests declared in intersect.h. It loads the plain arrays into a
 * small three-component vec_t and works with dot, cross, length and normalise. The triangle test
 * is one template used in float and double with different tolerances. The functions keep no state
 * and return results through reference parameters and a bool.
 */
#include "foundation/intersect.h"

#include <algorithm>
#include <cmath>

namespace {

template <typename T>
struct vec_t {
    T x = 0, y = 0, z = 0;

    vec_t() = default;
    vec_t(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
    explicit vec_t(const T* p) : x(p[0]), y(p[1]), z(p[2]) {}

    T operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    vec_t operator-(const vec_t& o) const { return {x - o.x, y - o.y, z - o.z}; }
    vec_t operator+(const vec_t& o) const { return {x + o.x, y + o.y, z + o.z}; }
    vec_t operator*(T s) const { return {x * s, y * s, z * s}; }
    void store(T* p) const {
        p[0] = x;
        p[1] = y;
        p[2] = z;
    }
};

using vec3 = vec_t<float>;

template <typename T>
T dot(const vec_t<T>& a, const vec_t<T>& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

template <typename T>
vec_t<T> cross(const vec_t<T>& a, const vec_t<T>& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float length(const vec3& a) { return std::sqrt(dot(a, a)); }

// A zero vector stays zero rather than turning into NaNs.
vec3 normalise(const vec3& a) {
    const float len = length(a);
    return len > 0 ? a * (1 / len) : a;
}

// Writes the hit as o + t·d = a + u·e1 + v·e2 and solves it with cross products; det is the shared
// denominator and is near zero when the ray runs parallel to the triangle. Example: origin
// (0,0,-1), direction (0,0,1) and corners (0,0,0), (1,0,0), (0,1,0) give det -1, u 0, v 0 and t 1.
template <typename T>
bool triangle_hit(const T* origin, const T* direction, const T* p0, const T* p1, const T* p2,
                  T eps, T& t, T& u, T& v) {
    const vec_t<T> o(origin), d(direction), a(p0);
    const vec_t<T> e1 = vec_t<T>(p1) - a, e2 = vec_t<T>(p2) - a;
    const vec_t<T> p = cross(d, e2);
    const T det = dot(e1, p);
    if (det > -eps && det < eps) return false;
    const vec_t<T> s = o - a;
    u = dot(s, p) / det;
    if (u < -eps || u > 1 + eps) return false;
    const vec_t<T> q = cross(s, e1);
    v = dot(d, q) / det;
    if (v < -eps || u + v > 1 + eps) return false;
    t = dot(e2, q) / det;
    return true;
}

}  // namespace

float vec3_basis(const float* v, float* a, float* b) {
    const vec3 n(v);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // perp drops the smallest-magnitude component of v and swaps the other two with one sign
    // flipped, so it is perpendicular to v. Example: v (0,0,1) gives perp (0,-1,0), a (-1,0,0), b
    // (0,-1,0) and a return of 1.
    vec3 perp;
    if (std::min(ax, ay) > az)
        perp = {-n.y, n.x, 0};
    else if (ax > ay)
        perp = {-n.z, 0, n.x};
    else
        perp = {0, -n.z, n.y};
    normalise(cross(perp, n)).store(a);
    normalise(perp).store(b);
    return length(perp);
}

// Solves n·(origin + t·direction) = plane[3]; only an exactly zero denominator counts as parallel.
// Example: plane (0,0,1,2), origin at zero and direction (0,0,1) give t 2.
bool ray_plane_hit(const float* origin, const float* direction, const float* plane, float& t) {
    const vec3 n(plane);
    const float den = dot(n, vec3(direction));
    if (den == 0) return false;
    t = -(dot(n, vec3(origin)) - plane[3]) / den;
    return true;
}

bool ray_cylinder_hit(const float* origin, const float* direction, const float* axis_point,
                      const float* axis_direction, float radius, float& t) {
    const vec3 d(direction), axis(axis_direction);
    // n is perpendicular to both the ray and the axis; when they are parallel it is zero and the
    // test fails.
    vec3 n = cross(d, axis);
    const float ln = length(n);
    if (ln == 0) return false;
    n = n * (1 / ln);
    const vec3 rc = vec3(origin) - vec3(axis_point);
    // The distance between the ray's line and the axis line, measured along unit n; beyond the
    // radius the ray misses.
    const float dist = std::fabs(dot(rc, n));
    if (dist > radius) return false;
    const float closest = -dot(cross(rc, axis), n) / ln;
    const vec3 o = normalise(cross(n, axis));
    // s is the half-chord inside the cylinder measured along the ray, so closest - s lies before
    // the point of closest approach.
    const float s = std::fabs(std::sqrt(radius * radius - dist * dist) / dot(o, d));
    t = closest - s;
    return true;
}

bool ray_sphere_hit(const float* origin, const float* direction, const float* centre, float radius,
                    float& t) {
    const vec3 l = vec3(centre) - vec3(origin);
    const float b = dot(l, vec3(direction));
    // For a unit direction, q is the squared half-chord: radius² minus the squared distance from
    // the centre to the line. Example: direction (1,0,0), centre 5 ahead and radius 1 give b 5, q
    // 1 and t 4.
    const float q = radius * radius + b * b - dot(l, l);
    if (q < 0) return false;
    t = b - std::sqrt(q);
    return true;
}

bool ray_sphere_hit_d(const double* origin, const double* direction, const double* centre,
                      double radius, double& t) {
    using vec3d = vec_t<double>;
    const vec3d l = vec3d(centre) - vec3d(origin);
    const double b = dot(l, vec3d(direction));
    const double q = radius * radius + b * b - dot(l, l);
    if (q < 0) return false;
    t = b - std::sqrt(q);
    // From the centre of a unit sphere the near root is -1, so t becomes the far root, 1.
    if (t < 1e-10) t = b + std::sqrt(q);
    return true;
}

bool ray_triangle_hit(const float* origin, const float* direction, const float* p0, const float* p1,
                      const float* p2, float& t, float& u, float& v) {
    return triangle_hit(origin, direction, p0, p1, p2, 1e-6f, t, u, v);
}

bool ray_triangle_hit_d(const double* origin, const double* direction, const double* p0,
                        const double* p1, const double* p2, double& t, double& u, double& v) {
    return triangle_hit(origin, direction, p0, p1, p2, 1e-10, t, u, v);
}

bool ray_box_hit(const float* origin, const float* direction, const float* box, float& t) {
    bool inside = true;
    float dist[3];
    // For each axis where the origin is outside the slab, this takes the distance to the nearer
    // face. -1 marks an axis with the origin inside or with no motion along it.
    for (int i = 0; i < 3; ++i) {
        float candidate;
        if (origin[i] < box[i])
            candidate = box[i];
        else if (origin[i] > box[i + 3])
            candidate = box[i + 3];
        else {
            dist[i] = -1;
            continue;
        }
        inside = false;
        dist[i] = direction[i] != 0 ? (candidate - origin[i]) / direction[i] : -1;
    }
    if (inside) {
        t = 0;
        return true;
    }

    // The largest distance is where the ray has entered every slab it started outside; the other
    // coordinates are then checked there. Example: origin (-2,0.5,0.5), direction (1,0,0) and box
    // 0..1 give t 2.
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (dist[i] > dist[axis]) axis = i;
    const float hit = dist[axis];
    if (hit < 0) return false;
    for (int i = 0; i < 3; ++i) {
        if (i == axis) continue;
        const float p = origin[i] + hit * direction[i];
        if (p < box[i] || p > box[i + 3]) return false;
    }
    t = hit;
    return true;
}

bool tri_box_overlap(const float* p0, const float* p1, const float* p2, const float* box) {
    const vec3 lo(box), hi(box + 3);
    const vec3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    const vec3 v[3] = {vec3(p0) - centre, vec3(p1) - centre, vec3(p2) - centre};
    const vec3 edges[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};

    // Each edge crossed with each box axis.
    const vec3 units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const vec3& e : edges) {
        for (const vec3& unit : units) {
            const vec3 axis = cross(e, unit);
            const float a = dot(axis, v[0]), b = dot(axis, v[1]), c = dot(axis, v[2]);
            // r is how far the centred box reaches along axis; the triangle separates only if its
            // projection lies wholly beyond +r or -r.
            const float r = half.x * std::fabs(axis.x) + half.y * std::fabs(axis.y) +
                            half.z * std::fabs(axis.z);
            if (std::min({a, b, c}) > r || std::max({a, b, c}) < -r) return false;
        }
    }

    // The box's own axes.
    for (int k = 0; k < 3; ++k) {
        const float a = v[0][k], b = v[1][k], c = v[2][k];
        if (std::min({a, b, c}) > half[k] || std::max({a, b, c}) < -half[k]) return false;
    }

    // The triangle's plane against the box corners nearest and farthest along it.
    const vec3 normal = cross(edges[0], edges[1]);
    const float d = -dot(normal, v[0]);
    float vmin[3], vmax[3];
    for (int k = 0; k < 3; ++k) {
        // vmax is the box corner farthest along the normal and vmin the nearest; the plane misses
        // when both lie on one side. Example: normal (0,0,1), half 1 and plane z = 3 give -4 and
        // -2, so there is no overlap.
        const float h = normal[k] > 0 ? half[k] : -half[k];
        vmin[k] = -h;
        vmax[k] = h;
    }
    if (dot(normal, vec3(vmin)) + d > 0) return false;
    return dot(normal, vec3(vmax)) + d >= 0;
}
