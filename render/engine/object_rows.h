#pragma once
// The rows of the current frame's objects that light paths read at their
// hits: the light layer an emitter's light goes to and whether light may be
// projected onto the camera from the object. Copied once at render start so
// no worker reads a parameter block; objects are found by address.

#include <cstdint>
#include <vector>

class lvx_object_c;
class lvx_scene_c;

// The frame channels of the light layers are 0 to 9.
constexpr int32_t light_layer_count = 10;

class object_rows_c {
public:
    // Every object of the scene's current frame; empty without one.
    void read(const lvx_scene_c& scene);

    // The object's "Blending" row, kept within the ten layers; 0 for an
    // object not read.
    int32_t layer(const lvx_object_c* object) const;
    // "Exclude from camera", unless the object carries ghost glass, which
    // stays visible through its transmission; false for an object not read.
    bool hidden_from_camera(const lvx_object_c* object) const;

private:
    struct row_t {
        const lvx_object_c* object;
        int32_t layer;
        bool hidden;
    };
    const row_t* find(const lvx_object_c* object) const;

    std::vector<row_t> rows;  // by object address
};
