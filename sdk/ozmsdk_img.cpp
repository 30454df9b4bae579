#include "ozmsdk_img.h"

#include "foundation/image/img.h"
#include "foundation/image/img_format.h"

namespace {

img_c& image(void* internal) { return *static_cast<img_c*>(internal); }

}  // namespace

ozmsdk_img_c::ozmsdk_img_c() { internal = new img_c; }

ozmsdk_img_c::ozmsdk_img_c(int w, int h, OZMSDK_IMG_FORMAT format) : ozmsdk_img_c() { create(w, h, format); }

ozmsdk_img_c::ozmsdk_img_c(const ozmsdk_img_c& other) : ozmsdk_wrapper_c() {
    internal = new img_c(image(other.internal));
}

ozmsdk_img_c& ozmsdk_img_c::operator=(const ozmsdk_img_c& other) {
    if (this != &other) image(internal) = image(other.internal);
    return *this;
}

ozmsdk_img_c::~ozmsdk_img_c() { delete static_cast<img_c*>(internal); }

void ozmsdk_img_c::create(int w, int h, OZMSDK_IMG_FORMAT format) { image(internal).create(w, h, format); }
void ozmsdk_img_c::destroy() { image(internal).destroy(); }
int ozmsdk_img_c::w() { return image(internal).width; }
int ozmsdk_img_c::h() { return image(internal).height; }
OZMSDK_IMG_FORMAT ozmsdk_img_c::format() { return OZMSDK_IMG_FORMAT(image(internal).format); }
unsigned char* ozmsdk_img_c::buf() { return image(internal).buf(); }
int ozmsdk_img_c::bytes_per_pixel() { return img_format_bytes_per_pixel(image(internal).format); }
