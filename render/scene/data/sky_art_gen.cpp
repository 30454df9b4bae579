// Draws the physical sky's built-in preview pictures into this folder:
//   g++ -O2 -std=c++20 render/scene/data/sky_art_gen.cpp -ljpeg -o sky_art_gen
//   ./sky_art_gen render/scene/data
// (from the repository root). The outlines of the land are coarse hand-made
// polygons; everything else is drawn from formulas and a fixed hash, so the
// files come out the same on every run.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>  // after <cstdio>: it needs FILE and size_t

namespace {

constexpr double pi = 3.14159265358979323846;

// Channels are nominally 0 to 1; byte() clamps anything outside when writing.
struct rgba_t {
    double r, g, b, a;
};

struct picture_t {
    int width, height;
    std::vector<rgba_t> pixels;
    // Pixels are stored row by row, index y * width + x, and start as opaque black.
    picture_t(int w, int h) : width(w), height(h), pixels(size_t(w) * h, rgba_t{0, 0, 0, 1}) {}
    rgba_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
};

// An xor-shift and multiply integer mixer with no state, so every run draws the same pictures.
uint32_t hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Mixes the coordinates and seed by multiplying each by a large odd constant and xoring, then
// divides by 2^32 - 1, giving [0, 1] inclusive.
double hash01(int x, int y, int seed) {
    return hash(uint32_t(x) * 73856093U ^ uint32_t(y) * 19349663U ^ uint32_t(seed) * 83492791U) / 4294967295.0;
}

// Smooth value noise in [0, 1] on a lattice of the given cell size,
// wrapping every `period` cells in x.
double noise(double x, double y, double cell, int period, int seed) {
    const double fx = x / cell, fy = y / cell;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const double tx = fx - ix, ty = fy - iy;
    // Smoothstep weights 3t^2 - 2t^3 give the noise a continuous slope across cell edges.
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    // Only x wraps. The double modulo keeps negative cells in range: cell -1 with period 8 gives
    // ((-1 % 8) + 8) % 8 = 7.
    auto v = [&](int i, int j) { return hash01(((i % period) + period) % period, j, seed); };
    const double a = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * sx;
    const double b = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * sx;
    return a + (b - a) * sy;
}

double fractal(double x, double y, double cell, int period, int seed) {
    double sum = 0, weight = 0, w = 1;
    for (int octave = 0; octave < 4; ++octave) {
        sum += w * noise(x, y, cell, period, seed + octave);
        weight += w;
        w *= 0.5;
        cell *= 0.5;
        period *= 2;
    }
    return sum / weight;
}

// Linear blend of all four channels, alpha included. Every caller passes t in [0, 1].
rgba_t mix(const rgba_t& a, const rgba_t& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Land outlines as (longitude, latitude) in degrees, north positive.
using outline_t = std::vector<std::pair<double, double>>;

const std::vector<outline_t> land = {
    // North and Central America
    {{-168, 66}, {-162, 70}, {-156, 71}, {-140, 70}, {-128, 70}, {-115, 68}, {-95, 72}, {-82, 73}, {-78, 63},
     {-94, 59}, {-92, 57}, {-82, 55}, {-79, 52}, {-70, 60}, {-64, 60}, {-56, 52}, {-60, 47}, {-66, 44}, {-70, 42},
     {-76, 38}, {-76, 35}, {-81, 31}, {-80, 26}, {-82, 27}, {-84, 30}, {-90, 30}, {-97, 27}, {-97, 22}, {-92, 19},
     {-87, 21}, {-88, 16}, {-84, 11}, {-80, 9}, {-78, 8}, {-82, 8}, {-86, 12}, {-92, 14}, {-98, 16}, {-106, 23},
     {-110, 27}, {-113, 31}, {-112, 29}, {-110, 23}, {-115, 30}, {-118, 34}, {-124, 40}, {-124, 48}, {-130, 55},
     {-140, 60}, {-150, 61}, {-158, 58}, {-165, 60}, {-165, 63}},
    // Greenland, Iceland
    {{-73, 78}, {-60, 82}, {-30, 83}, {-20, 80}, {-20, 72}, {-32, 68}, {-43, 60}, {-50, 63}, {-55, 70}, {-68, 76}},
    {{-24, 64}, {-14, 64}, {-14, 66}, {-22, 66}},
    // South America
    {{-80, 9}, {-75, 11}, {-62, 11}, {-52, 5}, {-50, 0}, {-44, -2}, {-35, -6}, {-39, -14}, {-41, -22}, {-48, -26},
     {-53, -33}, {-58, -38}, {-62, -40}, {-65, -45}, {-68, -52}, {-72, -54}, {-75, -50}, {-73, -40}, {-72, -30},
     {-70, -18}, {-76, -14}, {-81, -5}, {-80, 0}, {-77, 4}},
    // Africa, Madagascar
    {{-17, 21}, {-16, 28}, {-10, 31}, {-6, 36}, {10, 37}, {11, 33}, {20, 31}, {32, 31}, {35, 27}, {43, 12},
     {51, 12}, {51, 10}, {40, -3}, {40, -15}, {35, -24}, {32, -29}, {26, -34}, {20, -35}, {18, -32}, {12, -17},
     {13, -8}, {9, -1}, {9, 4}, {5, 6}, {-8, 4}, {-13, 8}, {-17, 14}},
    {{44, -25}, {47, -25}, {50, -15}, {49, -12}, {44, -16}},
    // Eurasia
    {{-10, 36}, {-9, 43}, {-2, 44}, {-5, 48}, {2, 51}, {8, 54}, {10, 57}, {12, 55}, {20, 55}, {22, 60}, {25, 65},
     {20, 69}, {15, 68}, {5, 62}, {10, 59}, {5, 58}, {11, 64}, {16, 69}, {25, 71}, {40, 67}, {43, 68}, {60, 69},
     {70, 73}, {80, 73}, {100, 78}, {112, 74}, {130, 71}, {150, 72}, {170, 70}, {180, 68}, {180, 65}, {175, 62},
     {163, 60}, {160, 53}, {156, 51}, {155, 58}, {142, 59}, {135, 54}, {141, 52}, {140, 48}, {132, 43}, {129, 40},
     {127, 35}, {122, 40}, {121, 37}, {119, 35}, {122, 30}, {120, 25}, {110, 21}, {108, 17}, {109, 12}, {105, 9},
     {101, 13}, {100, 7}, {104, 1}, {98, 8}, {98, 16}, {94, 17}, {92, 22}, {87, 22}, {80, 15}, {77, 8}, {73, 18},
     {73, 22}, {67, 24}, {57, 25}, {56, 27}, {52, 27}, {48, 30}, {50, 25}, {56, 24}, {58, 22}, {55, 17}, {44, 13},
     {43, 17}, {39, 22}, {35, 28}, {33, 31}, {35, 36}, {30, 36}, {27, 37}, {26, 40}, {24, 38}, {22, 37}, {20, 40},
     {19, 42}, {13, 45}, {16, 41}, {18, 40}, {15, 38}, {12, 44}, {8, 44}, {3, 43}, {3, 42}, {0, 39}, {-2, 37},
     {-6, 36}},
    // British Isles, Japan, Sri Lanka
    {{-6, 50}, {2, 51}, {0, 54}, {-2, 57}, {-3, 59}, {-6, 58}, {-5, 55}, {-3, 54}},
    {{-10, 52}, {-6, 52}, {-6, 55}, {-8, 55}},
    {{130, 31}, {135, 34}, {140, 35}, {142, 40}, {141, 45}, {145, 44}, {140, 38}, {136, 37}, {131, 34}},
    {{80, 10}, {82, 7}, {80, 6}},
    // South-east Asian islands
    {{95, 5}, {98, 4}, {106, -6}, {104, -5}},
    {{109, 1}, {113, -3}, {117, -3}, {119, 5}, {116, 7}, {110, 2}},
    {{105, -6}, {114, -7}, {114, -8}, {106, -7}},
    {{131, -1}, {141, -3}, {150, -10}, {142, -9}, {138, -8}, {132, -4}},
    {{120, 18}, {122, 18}, {126, 7}, {122, 7}},
    // Australia, Tasmania, New Zealand
    {{114, -22}, {114, -34}, {118, -35}, {124, -34}, {131, -31}, {138, -35}, {141, -38}, {147, -39}, {150, -37},
     {153, -32}, {153, -25}, {146, -19}, {142, -11}, {141, -17}, {136, -15}, {137, -12}, {131, -11}, {126, -14},
     {122, -18}},
    {{145, -41}, {148, -41}, {147, -43.5}},
    {{172, -34}, {175, -37}, {178, -38}, {175, -42}, {171, -46}, {167, -46}, {172, -41}},
    // Antarctica
    {{-180, -78}, {-150, -76}, {-120, -73}, {-90, -72}, {-60, -64}, {-40, -76}, {0, -70}, {40, -69}, {80, -67},
     {120, -66}, {160, -70}, {180, -78}, {180, -90}, {-180, -90}},
};

// Inland seas cut out of the land.
const std::vector<outline_t> seas = {
    {{47, 45}, {50, 47}, {54, 45}, {53, 40}, {50, 37}, {49, 40}},
    {{28, 42}, {28, 46}, {34, 46}, {41, 42}, {35, 41}},
};

// Even-odd test. Each edge that straddles the latitude and crosses it east of the point flips the
// result. Horizontal edges fail the first check, so the division never sees a zero. j starts at
// the last vertex to close the outline.
bool inside(const outline_t& o, double lon, double lat) {
    bool in = false;
    for (size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) {
        const double xi = o[i].first, yi = o[i].second, xj = o[j].first, yj = o[j].second;
        if ((yi > lat) != (yj > lat) && lon < (xj - xi) * (lat - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

// Seas are tested first, so a point inside both a sea and a land outline counts as water.
bool is_land(double lon, double lat) {
    for (const outline_t& s : seas)
        if (inside(s, lon, lat)) return false;
    for (const outline_t& l : land)
        if (inside(l, lon, lat)) return true;
    return false;
}

// Fraction of land around a pixel centre, from 4 x 4 samples, so coasts
// come out soft.
double land_cover(const picture_t& p, int x, int y) {
    int count = 0;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            // Sub-sample centres at quarter offsets map the picture equirectangularly: longitude
            // -180 to 180 left to right, latitude 90 to -90 top to bottom. The result is a
            // multiple of 1/16.
            const double lon = (x + (i + 0.5) / 4) / p.width * 360 - 180;
            const double lat = 90 - (y + (j + 0.5) / 4) / p.height * 180;
            count += is_land(lon, lat);
        }
    }
    return count / 16.0;
}

picture_t earth_day() {
    picture_t p(256, 154);
    for (int y = 0; y < p.height; ++y) {
        const double lat = 90 - (y + 0.5) / p.height * 180;
        for (int x = 0; x < p.width; ++x) {
            const double lon = (x + 0.5) / p.width * 360 - 180;
            // Cell 32 with period 8 wraps at 256 pixels, the picture width, so the left and right
            // edges meet.
            const double n = fractal(x, y, 32, 8, 1);
            const rgba_t ocean = mix({0.05, 0.16, 0.38, 1}, {0.08, 0.27, 0.52, 1}, n);
            // A Gaussian band around 24 degrees north and south, 9 degrees wide, scaled by noise
            // between 0.6 and 1.4, shifts ground toward sand. It is clamped before blending.
            const double dry = std::exp(-std::pow((std::fabs(lat) - 24) / 9, 2)) * (0.6 + 0.8 * n);
            rgba_t ground = mix({0.22, 0.42, 0.16, 1}, {0.78, 0.68, 0.45, 1}, std::clamp(dry, 0.0, 1.0));
            // Past 50 degrees the ground fades toward a dull tone, fully reached at 65.
            if (std::fabs(lat) > 50) ground = mix(ground, {0.45, 0.42, 0.33, 1}, std::min(1.0, (std::fabs(lat) - 50) / 15));
            // Ice ramps in from 66 degrees over 8 degrees, with noise moving the edge by up to
            // half the ramp.
            const double ice = std::clamp((std::fabs(lat) - 66) / 8 + (n - 0.5), 0.0, 1.0);
            // Everything north of 60 between -75 and -20 longitude is fully iced whatever the ramp
            // gives.
            ground = mix(ground, {0.94, 0.95, 0.97, 1}, lon < -20 && lon > -75 && lat > 60 ? 1.0 : ice);
            // Land cover blends ocean into ground, so coast pixels get intermediate colours.
            rgba_t c = mix(ocean, ground, land_cover(p, x, y));
            // Above 80 degrees land and sea alike are whitened by 80%.
            if (std::fabs(lat) > 80) c = mix(c, {0.92, 0.94, 0.97, 1}, 0.8);
            p.at(x, y) = c;
        }
    }
    return p;
}

picture_t earth_night() {
    picture_t p(256, 154);
    for (int y = 0; y < p.height; ++y) {
        const double lat = 90 - (y + 0.5) / p.height * 180;
        for (int x = 0; x < p.width; ++x) {
            const double cover = land_cover(p, x, y);
            rgba_t c = mix({0.01, 0.02, 0.06, 1}, {0.05, 0.05, 0.07, 1}, cover);
            // Towns, densest in the northern middle latitudes.
            const double people = std::exp(-std::pow((lat - 38) / 16, 2)) + 0.35 * std::exp(-std::pow(lat / 22, 2));
            const double town = hash01(x, y, 7);
            // Lights need a mostly-land pixel below 62 degrees. The first hash decides presence
            // against 22% of the weight, and a second hash decides brightness.
            if (cover > 0.5 && std::fabs(lat) < 62 && town < 0.22 * people) {
                c = mix(c, {1.0, 0.8, 0.45, 1}, 0.45 + 0.55 * hash01(x, y, 9));
            }
            p.at(x, y) = c;
        }
    }
    return p;
}

// The landscape band: distant mountains and near hills against a
// transparent sky, fields below. Row 67 is the horizon.
picture_t panorama() {
    picture_t p(1024, 128);
    const int horizon = 67;
    for (int x = 0; x < p.width; ++x) {
        // t spans one full turn across the width, so the whole-number frequencies 3, 7 and 17 join
        // seamlessly at the edges.
        const double t = 2 * pi * x / p.width;
        // Ridge row, smaller meaning higher. Negative sine sums clip to zero, leaving low flat
        // stretches. The power 1.5 sharpens peaks. The noise wraps at 16 * 64 = 1024, the width.
        const double mountains = horizon - 8 - 22 * std::pow(std::max(0.0, std::sin(3 * t + 0.4) * 0.6 +
                                                                             std::sin(7 * t + 1.3) * 0.3 +
                                                                             std::sin(17 * t) * 0.1), 1.5) -
                                 6 * fractal(x, 0, 16, 64, 3);
        const double hills = horizon - 3 - 7 * (0.5 + 0.5 * std::sin(5 * t + 2.1)) - 3 * fractal(x, 0, 32, 32, 4);
        // A few trees on the near hills.
        const int stand = x / 24;
        const bool tree_here = hash01(stand, 0, 5) < 0.45;
        const double tree_x = (stand + 0.5) * 24 + (hash01(stand, 1, 5) - 0.5) * 12;
        const double tree_h = 6 + 8 * hash01(stand, 2, 5);
        const double tree_w = tree_h * 0.35;
        // Triangular profile. A height-10 tree (half-width 3.5) at 1.75 pixels off centre rises 10
        // * 0.5 = 5 rows above the hills.
        const double tree_top = tree_here ? hills - tree_h * std::max(0.0, 1 - std::fabs(x - tree_x) / tree_w) : hills;
        for (int y = 0; y < p.height; ++y) {
            rgba_t c{0, 0, 0, 0};
            const double fy = y + 0.5;
            // Few shades, so rows pack into runs.
            const double shade = std::floor(fractal(x, y, 16, 64, 6) * 4) / 4;
            if (fy >= mountains) {
                // Mountain colour darkens in four steps over the 20 rows below the ridge.
                const double depth = std::floor(std::clamp((fy - mountains) / 20, 0.0, 1.0) * 4) / 4;
                c = mix({0.62, 0.64, 0.72, 1}, {0.38, 0.42, 0.50, 1}, depth);
                // Peaks more than 22 rows above the horizon get an 80% white cap on their top 4
                // rows.
                if (mountains < horizon - 22 && fy < mountains + 4) c = mix(c, {0.95, 0.95, 0.98, 1}, 0.8);
                // Alpha fades on the row the ridge crosses: a ridge at 40.3 gives row 40 (centre
                // 40.5) an alpha of 0.7.
                c.a = std::clamp(fy - mountains + 0.5, 0.0, 1.0);
            }
            // Trees and then hills overwrite the mountains, opaque, so the order of these tests
            // sets which layer shows.
            if (fy >= tree_top && fy < hills) c = mix({0.10, 0.22, 0.10, 1}, {0.16, 0.30, 0.14, 1}, shade);
            if (fy >= hills) c = mix({0.24, 0.40, 0.18, 1}, {0.32, 0.48, 0.22, 1}, shade);
            if (y >= horizon) {
                // Fields below the horizon replace everything above, darkening in six bands toward
                // the bottom.
                const double near = std::floor((y - horizon) / double(p.height - horizon) * 6) / 6;
                c = mix(mix({0.36, 0.50, 0.24, 1}, {0.30, 0.42, 0.18, 1}, near), {0.46, 0.40, 0.26, 1},
                        fractal(x, y * 4, 32, 32, 8) > 0.62 ? 0.7 : 0.0);
                c = mix(c, {0, 0, 0, 1}, 0.15 * shade);
            }
            p.at(x, y) = c;
        }
    }
    return p;
}

// Grass seen from above with a trodden path around the viewer.
picture_t floor_picture() {
    picture_t p(256, 256);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const double n = fractal(x, y, 32, 8, 11);
            rgba_t c = mix({0.22, 0.36, 0.14, 1}, {0.36, 0.50, 0.20, 1}, n);
            // 127.5 is the centre between the middle pixels of 256. The path ring lies about
            // radius 70, widened by noise, and a stone disc sits within radius 12.
            const double r = std::hypot(x - 127.5, y - 127.5);
            if (std::fabs(r - 70) < 6 + 3 * n) c = mix({0.50, 0.42, 0.30, 1}, {0.58, 0.50, 0.36, 1}, n);
            if (r < 12) c = mix({0.45, 0.45, 0.43, 1}, {0.55, 0.55, 0.52, 1}, n);
            p.at(x, y) = c;
        }
    }
    return p;
}

// Rounds to nearest before clamping. std::lround returns long, hence the long bounds.
uint8_t byte(double v) { return uint8_t(std::clamp(std::lround(v * 255), 0L, 255L)); }

bool write_jpeg(const picture_t& p, const std::string& path, int quality) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The standard libjpeg error handler ends the program on a fatal error, so only open and close
    // failures come back as false.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(p.width);
    info.image_height = JDIMENSION(p.height);
    // in_color_space must be set before jpeg_set_defaults, which chooses settings from it. Alpha
    // is dropped here.
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(p.width) * 3);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const rgba_t& c = p.pixels[size_t(y) * p.width + x];
            row[size_t(x) * 3] = byte(c.r);
            row[size_t(x) * 3 + 1] = byte(c.g);
            row[size_t(x) * 3 + 2] = byte(c.b);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

// Run-length true colour with alpha, top row first; packets stay within a row.
bool write_tga(const picture_t& p, const std::string& path) {
    // TGA header: type 10 is run-length true colour, and width and height are little-endian
    // 16-bit. 32 bits per pixel; descriptor 0x28 sets a top-left origin (0x20) and 8 alpha bits.
    std::vector<uint8_t> out = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(p.width), uint8_t(p.width >> 8),
                                uint8_t(p.height), uint8_t(p.height >> 8), 32, 0x28};
    for (int y = 0; y < p.height; ++y) {
        std::vector<uint32_t> line(size_t(p.width));
        for (int x = 0; x < p.width; ++x) {
            const rgba_t& c = p.pixels[size_t(y) * p.width + x];
            // Fully clear pixels all read as one colour, so the sky packs into long runs.
            line[size_t(x)] = c.a <= 0 ? 0 : uint32_t(byte(c.b)) | uint32_t(byte(c.g)) << 8 |
                                                 uint32_t(byte(c.r)) << 16 | uint32_t(byte(c.a)) << 24;
        }
        auto put = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
        };
        int x = 0;
        while (x < p.width) {
            int run = 1;
            while (x + run < p.width && run < 128 && line[size_t(x + run)] == line[size_t(x)]) ++run;
            if (run > 1) {
                out.push_back(uint8_t(0x80 | (run - 1)));
                put(line[size_t(x)]);
                x += run;
                continue;
            }
            int raw = 1;
            // A raw packet grows while the next two pixels differ, stopping where a run could
            // start. A B C C gives raw A B, then a run of two C. The last pixel of a row may close
            // a raw packet.
            while (x + raw < p.width && raw < 128 &&
                   (x + raw + 1 >= p.width || line[size_t(x + raw)] != line[size_t(x + raw + 1)]))
                ++raw;
            out.push_back(uint8_t(raw - 1));
            for (int i = 0; i < raw; ++i) put(line[size_t(x + i)]);
            x += raw;
        }
    }
    // The whole file is built in memory first, and success needs both the write and the close.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the output folder, is required; otherwise the program exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: sky_art_gen <output folder>\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    // && stops at the first failed write, so later pictures are not written.
    const bool ok = write_jpeg(earth_day(), dir + "earth_day.jpg", 80) &&
                    write_jpeg(earth_night(), dir + "earth_night.jpg", 80) &&
                    write_tga(panorama(), dir + "panorama.tga") &&
                    write_jpeg(floor_picture(), dir + "pano_floor.jpg", 70);
    if (!ok) std::fprintf(stderr, "sky_art_gen: could not write the pictures\n");
    return ok ? 0 : 1;
}
