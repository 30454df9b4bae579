#pragma once
// Axis-aligned box in scene units, used by meshes, objects and the scene.
// Points are added one by one; finish after each keeps the derived fields
// (size, centre, bounding sphere) current.

class trace_c;

class lvx_bbox_c {
public:
    virtual ~lvx_bbox_c() = default;

    void reset();  // empty, every field zero
    // The box grows to hold p; call finish afterwards.
    void add_point(const double p[3]);
    void finish();
    // Four "[B]- Min/Max/Mid/Dim: <x,y,z>" lines in metres.
    void print(trace_c* trace) const;

    bool empty = true;  // until the first point is added
    double min[3] = {};
    double max[3] = {};
    double dim[3] = {};  // max - min
    double mid[3] = {};  // centre
    double radius = 0;     // half the diagonal
    double disk_area = 0;  // pi radius^2
};
