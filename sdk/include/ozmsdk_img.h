#pragma once
// Images, whole files held in memory and parsed inic texts. Each object
// owns its contents; other families take them as arguments (textures,
// thumbnails, icons, panels).

#include <windows.h>

#include <cstdint>

#include "ozmsdk_enums.h"
#include "ozmsdk_wrapper.h"

class ozmsdk_trace_c;

// Pixels rows from the top, tightly packed, in an OZMSDK_IMG_FORMAT. The
// graphics family uploads textures from an image and reads render targets
// back into one. A copy holds a copy of the pixels.
// Colours of the drawing operations are 0x00BBGGRR, written as the bytes
// red, green, blue: drawing is for RGB8 images and leaves others alone,
// and nothing is drawn outside the image.
class OZMSDK_API ozmsdk_img_c : public ozmsdk_wrapper_c {
public:
    ozmsdk_img_c();
    ozmsdk_img_c(int w, int h, OZMSDK_IMG_FORMAT format);
    ozmsdk_img_c(const ozmsdk_img_c& other);
    ozmsdk_img_c& operator=(const ozmsdk_img_c& other);
    ~ozmsdk_img_c() override;

    // A zero-filled image of one level; false (and the image empty) for a
    // size or format without pixels.
    bool create(int w, int h, OZMSDK_IMG_FORMAT format);
    void destroy();

    int w();
    int h();
    OZMSDK_IMG_FORMAT format();
    unsigned char* buf();
    int bytes_per_pixel();
    // 1 up to RGBA8, 2 up to RGBA16F, otherwise 4.
    int bytes_per_channel();

    // By the extension, in any case: .jpg .jpeg .png .tif .tiff .tga .bmp
    // .hdr; anything else (.dds included) gives false. The old pixels are
    // gone even when the load fails; why it failed goes to the logger when
    // one is given.
    bool load(const char* path, ozmsdk_trace_c* logger = nullptr);
    // quality is JPEG's (0 - 100).
    bool save(const char* path, int quality);
    // size bytes of an image file held by the caller: a TGA when the name
    // ends in ".tga" (any case), otherwise a JPEG. The bytes stay the
    // caller's.
    bool load_memory(const char* name, int size, const void* data);

    bool convert(OZMSDK_IMG_FORMAT format);
    // Box average when shrinking, nearest pixel when enlarging; 8- and
    // 16-bit integer formats only.
    void resize(int w, int h);
    // New size without scaling: the top-left part stays, the rest is zero.
    bool canvas(int w, int h);
    void flip_v();
    void flip_h();
    bool swap(int channel_a, int channel_b);
    // RGB(A)8 to R8, RGB(A)16 to R16: (77 R + 151 G + 28 B + 128) / 256.
    bool to_gray_scale();
    // A height map (R8, or RGB(A)8 made grey) to an RGBA8 normal map.
    bool to_normal_map(float z_weight, float level_factor);

    void draw_pixel(int x, int y, uint32_t colour);
    void draw_line(int x0, int y0, int x1, int y1, uint32_t colour);
    // right and bottom are outside the filled area, as for the system's
    // rectangles.
    void fill_rect(const RECT* rect, uint32_t colour);
    void draw_text(int x, int y, const char* text, uint32_t colour);
};

// A whole file in memory: a name, the bytes and their size.
class OZMSDK_API ozmsdk_vfile_c : public ozmsdk_wrapper_c {
public:
    ozmsdk_vfile_c();
    ~ozmsdk_vfile_c() override;
    ozmsdk_vfile_c(const ozmsdk_vfile_c&) = delete;
    ozmsdk_vfile_c& operator=(const ozmsdk_vfile_c&) = delete;

    // Takes over size bytes the caller allocated with malloc, without a
    // copy: the memory file frees them with free, even when the call fails
    // (then it is left empty). The path is copied. A previous content is
    // released first, as by load; the file's own buffer (get_buf) handed
    // back stays its own, under the new path.
    void create(const char* path, int size, void* data);
    // The whole file in binary; false when it cannot be read.
    bool load(const char* path);
    // false when the file cannot be written.
    bool save(const char* path);
    void destroy();

    const char* get_path();
    void* get_buf();
    int get_size();
};

// A parsed inic text. Nodes are groups (the root, or the { } group of a
// statement) and statements, passed as untyped pointers and valid while
// the tree lives. Names are compared without regard to case; positions
// count from 0.
class OZMSDK_API ozmsdk_inic_c : public ozmsdk_wrapper_c {
public:
    ozmsdk_inic_c();
    ~ozmsdk_inic_c() override;
    ozmsdk_inic_c(const ozmsdk_inic_c&) = delete;
    ozmsdk_inic_c& operator=(const ozmsdk_inic_c&) = delete;

    // Each load appends its statements to the root; false when the file
    // cannot be read or the text does not parse (statements read before
    // the fault stay).
    bool load(const char* path);
    bool load(ozmsdk_vfile_c* file);
    // Every top-level statement, each followed by an empty line; false
    // when the file cannot be written.
    bool save(const char* path);

    void* get_root();
    // The first { } parameter of the n-th statement called name in group.
    void* get_group(void* group, const char* name, int n);
    void* get(void* group, const char* name, int n);  // a statement
    int count(void* group, const char* name);

    // The first parameter of the first statement called name: def when no
    // statement has the name; 0 or null when the parameter is of another
    // kind. An int is kept, a float truncated.
    int get_int(void* group, const char* name, int def);
    float get_float(void* group, const char* name, float def);
    // The text is also copied into out (out_size bytes) unless it is null.
    const char* get_string(void* group, const char* name, const char* def, char* out = nullptr, int out_size = 0);

    // Parameter i of a statement (after its name); 0 or null when there is
    // none or it is not a single value of that kind.
    int get_int(void* statement, int i);
    float get_float(void* statement, int i);
    const char* get_string(void* statement, int i, char* out = nullptr, int out_size = 0);

    // Turns every "(" and ")" of the memory file's bytes into "$", for
    // texts whose parentheses the inic language must not see.
    static void parentheses_to_dollars(ozmsdk_vfile_c* file);
};
