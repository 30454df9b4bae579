#pragma once
// An image held by the library: width, height, pixel format and the pixels,
// rows from the top, tightly packed. The graphics family uploads textures
// from it and reads render targets back into it. A copy holds a copy of
// the pixels.

#include "ozmsdk_enums.h"
#include "ozmsdk_wrapper.h"

class OZMSDK_API ozmsdk_img_c : public ozmsdk_wrapper_c {
public:
    ozmsdk_img_c();  // empty: no pixels, every field 0
    ozmsdk_img_c(int w, int h, OZMSDK_IMG_FORMAT format);
    ozmsdk_img_c(const ozmsdk_img_c& other);
    ozmsdk_img_c& operator=(const ozmsdk_img_c& other);
    ~ozmsdk_img_c() override;

    // A zero-filled image of one level.
    void create(int w, int h, OZMSDK_IMG_FORMAT format);
    // Frees the pixels; the image is empty again.
    void destroy();
    int w();
    int h();
    OZMSDK_IMG_FORMAT format();
    unsigned char* buf();
    int bytes_per_pixel();
};
