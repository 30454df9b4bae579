#pragma once
// Transform base of the real-time cameras, entities and meshes: a placement
// in the world and the unit axes derived from it.

#include <algorithm>
#include <cmath>

class ozm_trackable_c {
public:
    virtual ~ozm_trackable_c() = default;

    // Row-major 4 x 4 acting on column vectors: columns 0 to 2 are the
    // local axes in the world, column 3 the position.
    void set_transform(const float m[16]) {
        std::copy(m, m + 16, transform_);
        const float z[3] = {m[2], m[6], m[10]};
        const float length = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
        // A degenerate column keeps the axis it had.
        if (length > 0) {
            for (int i = 0; i < 3; ++i) z_axis_[i] = z[i] / length;
        }
    }
    const float* transform() const { return transform_; }
    // The local z axis as a unit vector; a camera looks along it.
    const float* z_axis() const { return z_axis_; }

private:
    float transform_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float z_axis_[3] = {0, 0, 1};
};
