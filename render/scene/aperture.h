#pragma once
// The opening of a camera's diaphragm: a disc, or a regular polygon whose
// corners lie on the unit circle. Lens samples, the diaphragm editor's
// picture and the glare kernel all take this one shape, so out-of-focus
// highlights and glare agree.

#include <cstdint>
#include <vector>

class img_c;
class lvx_diaphragm_c;

struct aperture_shape_t {
    int32_t corners = 0;  // 0 for the disc
    int32_t angle = 0;    // degrees; with 0, corner 0 points to -y
};

// An iris of 0 or below is the disc; any iris i above it has i + 4
// corners, also past the last entry of the diaphragm's list.
aperture_shape_t aperture_shape(int32_t iris, int32_t angle);
aperture_shape_t aperture_shape(const lvx_diaphragm_c& diaphragm);

// A point of the opening scaled by radius, uniform over its area, from
// three uniform numbers in [0, 1). The disc takes (b, c); a polygon picks
// its sector by a and a point of that triangle by (b, c). Safe for many
// threads; allocates nothing.
void sample_aperture(const aperture_shape_t& shape, double out[2], double a, double b, double c, double radius);
void sample_aperture(const lvx_diaphragm_c& diaphragm, double out[2], double a, double b, double c,
                     double radius);

// Rasterises the iris into an RGB8 image at its size: the lens body, a grey
// disc of radius height / 2 - 4 pixels, with the white opening of radius
// (lens body) / sqrt(fnumber) on it. Without supersample, pixels outside
// the lens body keep their values; with it, the picture is drawn at twice
// the size and boxed down, so every pixel is replaced. Images of other
// formats, and ones too small to hold a lens body, are left alone.
void draw_iris(const aperture_shape_t& shape, float fnumber, img_c& image, bool supersample);
void draw_iris(const lvx_diaphragm_c& diaphragm, img_c& image, bool supersample);

// The pixels draw_iris draws without supersampling into an image of width
// x height, one at a time: for a glare aperture that reads a few of them
// from a large picture.
class iris_pixels_c {
public:
    iris_pixels_c(const aperture_shape_t& shape, float fnumber, int32_t width, int32_t height);
    // 255 in the opening, 64 elsewhere on the lens body, 0 for a pixel
    // draw_iris leaves alone (all of them in an image too small for a
    // lens body). Safe for many threads.
    uint8_t level(int32_t x, int32_t y) const;

private:
    int32_t corners, width, height;
    float fnumber, t, s;
    std::vector<float> cx, cy;
};
