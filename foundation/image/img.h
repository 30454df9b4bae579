#pragma once
// The in-memory image: one owned buffer holding every mip level and cube
// face, rows top first, channels interleaved R, G, B, A. Operations that
// refuse return false and leave the image unchanged.

#include <cstdint>
#include <functional>

#include "foundation/image/img_format.h"

class progress_c;
class trace_c;
class vfile_c;

struct rgb8_t {
    uint8_t r, g, b;
};

extern const rgb8_t img_black, img_white, img_red, img_green, img_blue, img_yellow, img_magenta, img_cyan,
    img_grey;

class img_c {
public:
    img_c() = default;
    // As create; an image whose buffer cannot be had stays empty.
    img_c(int32_t width, int32_t height, int32_t format, int32_t depth, int32_t mip_count, uint8_t* buffer);
    img_c(const img_c& other);
    img_c(img_c&& other) noexcept;
    img_c& operator=(const img_c& other);
    img_c& operator=(img_c&& other) noexcept;
    ~img_c() { destroy(); }

    // Frees the current buffer, then sets the header and takes the buffer
    // (allocated with new[]), or allocates a zero-filled one when it is null.
    // A depth of 0 makes a cube map of six faces; a mip count past the
    // 1 x 1 x 1 level is cut there. False, with the image empty
    // and a given buffer freed, for a size of 0, a format without pixels or
    // a failed allocation.
    bool create(int32_t width, int32_t height, int32_t format, int32_t depth = 1, int32_t mip_count = 1,
                uint8_t* buffer = nullptr);
    // Deep copy; false, with the image empty, when memory runs out.
    bool copy(const img_c& other);
    void destroy();

    // Pixels and bytes of level_count levels from first_level on, all faces
    // included; format 0 means the image's own. The sum stops after a
    // 1 x 1 x 1 level.
    int64_t pixel_count(int32_t first_level, int32_t level_count) const;
    int64_t byte_size(int32_t first_level, int32_t level_count, int32_t format = 0) const;
    // Levels of a full chain: the bit length of the largest dimension.
    int32_t max_mips() const;

    int32_t channels() const { return img_format_channels(format); }
    int32_t bytes_per_pixel() const { return img_format_bytes_per_pixel(format); }
    int32_t bytes_per_channel() const { return img_format_bytes_per_channel(format); }
    int32_t w() const { return width; }
    int32_t h() const { return height; }
    uint8_t* buf() const { return buffer; }

    // Zeroes all levels and faces; block formats are left alone.
    void clear();
    // RGB8 pixel of level 0, the position clamped into the image; null when
    // the image is empty.
    uint8_t* pixel_at(int32_t x, int32_t y) const;
    // Mirror level 0; block formats are left alone.
    void flip_v();
    void flip_h();

    bool convert(int32_t format);
    // Exchanges two channels of every pixel; plain formats only.
    bool swap(int32_t channel_a, int32_t channel_b);
    // Integer formats up to RGBA16: enlarges by nearest sample, shrinks by
    // box average. The result is one level of depth 1.
    void resize(int32_t new_width, int32_t new_height);
    // Crops or pads level 0 with zeros, top-left anchored.
    bool canvas(int32_t new_width, int32_t new_height);
    // RGB(A)8 to R8, RGB(A)16 to R16.
    bool to_gray_scale();
    // Height map (R8, or RGB(A)8 turned grey first) to a tangent-space normal
    // map in RG8, RGBA8, RGBA16, RGB565, RGBA4 or RGB10A2.
    bool to_normal_map(int32_t format, float strength, float level_factor);
    // Sets the number of levels (clamped to 1 .. max_mips) and recomputes
    // every level from level 0.
    bool build_mips(int32_t levels);
    // Float images: divides level 0 by its largest value when that exceeds
    // 1; maximum receives that value (at least 1).
    bool normalize(float& maximum);

    // Drawing into level 0 of an RGB8 image; images of other formats are
    // left alone. Rectangles are left, top, right, bottom, inclusive.
    void fill(const rgb8_t* color);
    void fill_checker(const rgb8_t* color_a, const rgb8_t* color_b, int32_t cell);
    void fill_rect(const int32_t* rect, const rgb8_t* color);
    void fill_circle(int32_t center_x, int32_t center_y, int32_t diameter, const rgb8_t* color);
    void draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const rgb8_t* color, int32_t width);
    // The same line, each of its points drawn only where shown(x, y) holds.
    void draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const rgb8_t* color, int32_t width,
                   const std::function<bool(int32_t x, int32_t y)>& shown);
    void fill_triangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const rgb8_t* color);
    // Built-in 5 x 5 font, 6 pixels per byte; mirror draws glyphs upside
    // down for pictures kept bottom-up.
    void draw_text(int32_t x, int32_t y, const char* text, const rgb8_t* color, bool mirror);
    // Axes and origin are screen positions (x, y); the point is in 3-D.
    static void project_point(const int32_t* origin, const int32_t* x_axis, const int32_t* y_axis,
                              const int32_t* z_axis, const float* point, int32_t* screen);
    void draw_projected_dot(const int32_t* origin, const int32_t* x_axis, const int32_t* y_axis,
                            const int32_t* z_axis, const float* point, int32_t size, const rgb8_t* color);
    // 32 x 32 RGB8: a red disc on white with a yellow cross.
    void create_placeholder();
    // Cell `cell` of an icon atlas held in memory (a TGA, cells row by
    // row), in the atlas' pixel format.
    bool create_from_strip(int32_t cell, int32_t cell_width, int32_t cell_height, int32_t size,
                           const uint8_t* data);
    // The toolkit's own pictures, embedded in the Windows toolkit library
    // (ui/plate.cpp, ui/icon.cpp) and defined only where it is linked.
    // The background plate of a style (0..4) of the current theme, 24-bit in
    // drawing order (blue first).
    bool load_plate(int32_t style);
    // The toolkit's icon id: ids from 159 are 32 x 32 command icons, lower
    // ids 16 x 16 list icons.
    bool create_icon(int32_t id);

    // Writer chosen by the path's extension (.jpg .jpeg .png .tif .tiff .tga
    // .bmp .hdr); quality (0-100) is for JPEG. A refused format creates no
    // file and a failed write leaves none. The progress, when given, counts
    // the bytes written; a cancel there fails the save at its next write or
    // before the file takes the old one's place, which stays as it was.
    bool save(const char* path, int32_t quality, trace_c* logger = nullptr, progress_c* progress = nullptr) const;
    // Whether save has a writer for the path's extension.
    static bool can_save(const char* path);
    // Empties the image, then reads the file by its extension. Why a read
    // failed goes to the logger when one is given, and whether it ran out of
    // memory to out_of_memory.
    bool load(const char* path, trace_c* logger = nullptr, bool* out_of_memory = nullptr);
    // Decodes the memory file's bytes from its cursor; the cursor stays.
    // Kind 0 picks the codec by the file's name (.tga .bmp .hdr .png .tif
    // .tiff, anything else JPEG), kind 1 is JPEG, any other kind TGA. For
    // JPEG only the first length bytes are used unless length is negative.
    // A failed decode leaves the image unchanged.
    bool load_memory(const vfile_c& file, int32_t kind, int32_t length, trace_c* logger = nullptr);

    uint8_t* buffer = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;  // 1 ordinary, above 1 a volume, 0 a cube map
    int32_t mip_count = 0;
    int32_t format = OZMSDK_IMG_FORMAT_NONE;
};
