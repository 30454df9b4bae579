#pragma once
// The triangle mesh of an object for one material, as far as a hit shows
// it to the materials: the material its surface is of and its area.

class material_c;

class lvx_mesh_c {
public:
    virtual ~lvx_mesh_c() = default;

    material_c* material = nullptr;  // not owned
    double area = 0;                 // square metres
};
