#pragma once
// The 2-, 3- and 4-component float vectors of the real-time engine and of
// the exported API. Callers pass arrays of them as plain float arrays, so
// each holds its components and nothing else; the default constructors
// leave the components unset.

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "rt/math/ozmsdk_export.h"

class ozmsdk_vec2_c {
public:
    float x, y;

    ozmsdk_vec2_c() = default;
    explicit ozmsdk_vec2_c(float s) : x(s), y(s) {}
    ozmsdk_vec2_c(float x_, float y_) : x(x_), y(y_) {}

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    float* buf() { return &x; }
    const float* buf() const { return &x; }
    void zero() { x = y = 0; }

    ozmsdk_vec2_c operator+(const ozmsdk_vec2_c& b) const { return {x + b.x, y + b.y}; }
    ozmsdk_vec2_c operator-(const ozmsdk_vec2_c& b) const { return {x - b.x, y - b.y}; }
    ozmsdk_vec2_c operator-() const { return {-x, -y}; }
    ozmsdk_vec2_c operator*(float s) const { return {x * s, y * s}; }
    ozmsdk_vec2_c operator/(float s) const { return {x / s, y / s}; }
    ozmsdk_vec2_c& operator+=(const ozmsdk_vec2_c& b) { x += b.x; y += b.y; return *this; }
    ozmsdk_vec2_c& operator-=(const ozmsdk_vec2_c& b) { x -= b.x; y -= b.y; return *this; }
    ozmsdk_vec2_c& operator*=(const ozmsdk_vec2_c& b) { x *= b.x; y *= b.y; return *this; }
    ozmsdk_vec2_c& operator/=(const ozmsdk_vec2_c& b) { x /= b.x; y /= b.y; return *this; }
    ozmsdk_vec2_c& operator*=(float s) { x *= s; y *= s; return *this; }
    ozmsdk_vec2_c& operator/=(float s) { x /= s; y /= s; return *this; }

    float operator*(const ozmsdk_vec2_c& b) const { return x * b.x + y * b.y; }
    // The z component of the cross product of the two vectors in the plane.
    float operator^(const ozmsdk_vec2_c& b) const { return x * b.y - y * b.x; }

    float length() const { return std::sqrt(length2()); }
    float length2() const { return x * x + y * y; }
    ozmsdk_vec2_c unit() const { return *this * (1 / length()); }
    // Divides by the length itself, so (3, 4) gives exactly (0.6, 0.8).
    void normalize() { *this /= length(); }

    // Parenthesised: a client of the engine library may have windows.h's
    // min and max macros.
    float minv() const { return (std::min)(x, y); }
    float maxv() const { return (std::max)(x, y); }
    void minp(const ozmsdk_vec2_c& b) {
        if (b.x < x) x = b.x;
        if (b.y < y) y = b.y;
    }
    void maxp(const ozmsdk_vec2_c& b) {
        if (b.x > x) x = b.x;
        if (b.y > y) y = b.y;
    }
    void neg() { x = -x; y = -y; }
};

class OZMSDK_VALUE_API ozmsdk_vec3_c {
public:
    float x, y, z;

    ozmsdk_vec3_c() = default;
    explicit ozmsdk_vec3_c(float s) : x(s), y(s), z(s) {}
    ozmsdk_vec3_c(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    float* buf() { return &x; }
    const float* buf() const { return &x; }
    void zero() { x = y = z = 0; }

    ozmsdk_vec3_c operator+(const ozmsdk_vec3_c& b) const { return {x + b.x, y + b.y, z + b.z}; }
    ozmsdk_vec3_c operator-(const ozmsdk_vec3_c& b) const { return {x - b.x, y - b.y, z - b.z}; }
    ozmsdk_vec3_c operator-() const { return {-x, -y, -z}; }
    ozmsdk_vec3_c operator*(float s) const { return {x * s, y * s, z * s}; }
    ozmsdk_vec3_c operator/(float s) const { return {x / s, y / s, z / s}; }
    ozmsdk_vec3_c& operator+=(const ozmsdk_vec3_c& b) { x += b.x; y += b.y; z += b.z; return *this; }
    ozmsdk_vec3_c& operator-=(const ozmsdk_vec3_c& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    ozmsdk_vec3_c& operator*=(const ozmsdk_vec3_c& b) { x *= b.x; y *= b.y; z *= b.z; return *this; }
    ozmsdk_vec3_c& operator/=(const ozmsdk_vec3_c& b) { x /= b.x; y /= b.y; z /= b.z; return *this; }
    ozmsdk_vec3_c& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    ozmsdk_vec3_c& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

    float operator*(const ozmsdk_vec3_c& b) const { return x * b.x + y * b.y + z * b.z; }
    // The line (x, y, z) evaluated at the point b of the plane.
    float operator*(const ozmsdk_vec2_c& b) const { return x * b.x + y * b.y + z; }
    ozmsdk_vec3_c operator^(const ozmsdk_vec3_c& b) const {
        return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
    }

    float length() const { return std::sqrt(length2()); }
    float length2() const { return x * x + y * y + z * z; }
    ozmsdk_vec3_c unit() const { return *this * (1 / length()); }
    void normalize() { *this = unit(); }

    float minv() const { return (std::min)({x, y, z}); }
    float maxv() const { return (std::max)({x, y, z}); }
    void minp(const ozmsdk_vec3_c& b) {
        if (b.x < x) x = b.x;
        if (b.y < y) y = b.y;
        if (b.z < z) z = b.z;
    }
    void maxp(const ozmsdk_vec3_c& b) {
        if (b.x > x) x = b.x;
        if (b.y > y) y = b.y;
        if (b.z > z) z = b.z;
    }
    void neg() { x = -x; y = -y; z = -z; }

    // Two unit vectors u and v completing a frame with this vector: for a
    // unit vector n, u x v = n.
    void basis(ozmsdk_vec3_c& u, ozmsdk_vec3_c& v) const;
};

class ozmsdk_vec4_c {
public:
    float x, y, z, w;

    ozmsdk_vec4_c() = default;
    explicit ozmsdk_vec4_c(float s) : x(s), y(s), z(s), w(s) {}
    // A point: w = 1.
    ozmsdk_vec4_c(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(1) {}
    ozmsdk_vec4_c(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    float* buf() { return &x; }
    const float* buf() const { return &x; }
    void zero() { x = y = z = w = 0; }

    float operator*(const ozmsdk_vec4_c& b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
    // The plane (x, y, z, w) evaluated at the point b.
    float operator*(const ozmsdk_vec3_c& b) const { return x * b.x + y * b.y + z * b.z + w; }
};

static_assert(sizeof(ozmsdk_vec2_c) == 2 * sizeof(float) && std::is_standard_layout_v<ozmsdk_vec2_c> &&
              std::is_trivially_copyable_v<ozmsdk_vec2_c>);
static_assert(sizeof(ozmsdk_vec3_c) == 3 * sizeof(float) && std::is_standard_layout_v<ozmsdk_vec3_c> &&
              std::is_trivially_copyable_v<ozmsdk_vec3_c>);
static_assert(sizeof(ozmsdk_vec4_c) == 4 * sizeof(float) && std::is_standard_layout_v<ozmsdk_vec4_c> &&
              std::is_trivially_copyable_v<ozmsdk_vec4_c>);
