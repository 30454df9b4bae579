/*
 * Converts between pixel formats, exchanges channels, turns colour into grey and normalises float
 * images. convert decodes each pixel of every level and face into four floats, with 8- and 16-bit
 * integers scaled to 0..1. For one-channel targets it reduces those floats to luminance, then
 * encodes them into a new buffer. to_gray_scale does its work in integers instead. Both hand the
 * new buffer to create, which replaces the old one and keeps size, depth and mip count; a refused
 * format or a failed allocation leaves the image as it was.
 */
#include <cstring>
#include <new>
#include <utility>

#include "foundation/image/img.h"
#include "foundation/image/img_pixel.h"

namespace {

// NaN fails both comparisons and becomes 0.
float unit_clamp(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// Any plain or RGBE8 pixel to R, G, B, A.
void decode(int32_t format, const uint8_t* in, float px[4]) {
    if (format == OZMSDK_IMG_FORMAT_RGBE8) {
        img_rgbe_to_float(in, px);
        px[3] = 1.0f;
        return;
    }
    int32_t channels = img_format_channels(format);
    for (int32_t k = 0; k < channels && k < 4; k++) {
        // This relies on the order of the format numbers: up to RGBA8 are bytes, up to RGBA16
        // unsigned 16-bit, up to RGBA16F half floats, and above that 32-bit floats.
        if (format <= OZMSDK_IMG_FORMAT_RGBA8) {
            // Scales by 1/255, as the 16-bit branch scales by 1/65535.
            px[k] = in[k] * 0.003921569f;
        } else if (format <= OZMSDK_IMG_FORMAT_RGBA16) {
            uint16_t v;
            // memcpy avoids unaligned 16-bit loads from the byte buffer.
            std::memcpy(&v, in + 2 * k, 2);
            px[k] = v * 1.5259022e-05f;
        } else if (format <= OZMSDK_IMG_FORMAT_RGBA16F) {
            uint16_t v;
            std::memcpy(&v, in + 2 * k, 2);
            px[k] = img_half_to_float(v);
        } else {
            std::memcpy(&px[k], in + 4 * k, 4);
        }
    }
    // Missing channels are filled in: alpha becomes 1, grey is copied to green and blue, and
    // two-channel pixels get a blue of 0.
    if (channels < 4) px[3] = 1.0f;
    if (channels == 1) px[1] = px[2] = px[0];
    if (channels == 2) px[2] = 0.0f;
}

void encode(int32_t format, const float px[4], uint8_t* out) {
    if (format == OZMSDK_IMG_FORMAT_RGBE8) {
        img_float_to_rgbe(px[0], px[1], px[2], out);
        return;
    }
    if (format == OZMSDK_IMG_FORMAT_RGB9E5) {
        uint32_t word = img_float_to_rgb9e5(px[0], px[1], px[2]);
        std::memcpy(out, &word, 4);
        return;
    }
    if (format == OZMSDK_IMG_FORMAT_RGB10A2) {
        // Red goes in bits 22-31, green in 12-21, blue in 2-11 and alpha in the two lowest bits; a
        // value of 1.0 gives 1023, or 3 for alpha.
        uint32_t word = (uint32_t(unit_clamp(px[0]) * 1023.0f + 0.5f) << 22) |
                        (uint32_t(unit_clamp(px[1]) * 1023.0f + 0.5f) << 12) |
                        (uint32_t(unit_clamp(px[2]) * 1023.0f + 0.5f) << 2) | uint32_t(unit_clamp(px[3]) * 3.0f + 0.5f);
        std::memcpy(out, &word, 4);
        return;
    }
    int32_t channels = img_format_channels(format);
    for (int32_t k = 0; k < channels && k < 4; k++) {
        if (format <= OZMSDK_IMG_FORMAT_RGBA8) {
            // Rounds to nearest, so 0.5 becomes 128.
            out[k] = uint8_t(unit_clamp(px[k]) * 255.0f + 0.5f);
        } else if (format <= OZMSDK_IMG_FORMAT_RGBA16) {
            uint16_t v = uint16_t(unit_clamp(px[k]) * 65535.0f + 0.5f);
            std::memcpy(out + 2 * k, &v, 2);
        } else if (format <= OZMSDK_IMG_FORMAT_RGBA16F) {
            uint16_t v = img_float_to_half(px[k]);
            std::memcpy(out + 2 * k, &v, 2);
        } else {
            // Float targets take their values unclamped.
            std::memcpy(out + 4 * k, &px[k], 4);
        }
    }
}

bool is_convert_target(int32_t format) {
    return img_format_is_plain(format) || format == OZMSDK_IMG_FORMAT_RGBE8 || format == OZMSDK_IMG_FORMAT_RGB9E5 ||
           format == OZMSDK_IMG_FORMAT_RGB10A2;
}

}  // namespace

bool img_c::convert(int32_t target) {
    // Asking for the current format succeeds even when the image is empty.
    if (target == format) return true;
    if (!buffer) return false;
    // RGBE8 converts only to 32-bit float RGB or RGBA; any other source must be plain, with a
    // plain, RGBE8, RGB9E5 or RGB10A2 target.
    if (format == OZMSDK_IMG_FORMAT_RGBE8) {
        if (target != OZMSDK_IMG_FORMAT_RGB32F && target != OZMSDK_IMG_FORMAT_RGBA32F) return false;
    } else if (!img_format_is_plain(format) || !is_convert_target(target)) {
        return false;
    }
    // All levels and faces lie back to back, so one loop over the total pixel count covers them
    // all.
    int64_t n = pixel_count(0, mip_count);
    uint8_t* out = new (std::nothrow) uint8_t[size_t(byte_size(0, mip_count, target))];
    if (!out) return false;
    size_t in_size = size_t(bytes_per_pixel());
    size_t out_size = size_t(img_format_bytes_per_pixel(target));
    bool to_grey = img_format_channels(target) == 1;
    for (int64_t i = 0; i < n; i++) {
        float px[4];
        decode(format, buffer + size_t(i) * in_size, px);
        // Luminance weights: pure red (1, 0, 0) gives 0.3.
        if (to_grey) px[0] = 0.3f * px[0] + 0.59f * px[1] + 0.11f * px[2];
        encode(target, px, out + size_t(i) * out_size);
    }
    return create(width, height, target, depth, mip_count, out);
}

bool img_c::swap(int32_t channel_a, int32_t channel_b) {
    int32_t count = channels();
    if (!buffer || !img_format_is_plain(format) || channel_a < 0 || channel_b < 0 || channel_a >= count ||
        channel_b >= count) {
        return false;
    }
    size_t pixel = size_t(bytes_per_pixel());
    // A channel's bytes are exchanged one by one, so 16- and 32-bit channels move whole.
    size_t channel = size_t(bytes_per_channel());
    uint8_t* a = buffer + size_t(channel_a) * channel;
    uint8_t* b = buffer + size_t(channel_b) * channel;
    int64_t n = pixel_count(0, mip_count);
    // a and b advance one whole pixel at a time through every level and face; naming the same
    // channel twice leaves the data as it was.
    for (int64_t i = 0; i < n; i++, a += pixel, b += pixel) {
        for (size_t k = 0; k < channel; k++) std::swap(a[k], b[k]);
    }
    return true;
}

bool img_c::to_gray_scale() {
    bool wide = format == OZMSDK_IMG_FORMAT_RGB16 || format == OZMSDK_IMG_FORMAT_RGBA16;
    if (!buffer || (format != OZMSDK_IMG_FORMAT_RGB8 && format != OZMSDK_IMG_FORMAT_RGBA8 && !wide)) return false;
    int32_t grey_format = wide ? OZMSDK_IMG_FORMAT_R16 : OZMSDK_IMG_FORMAT_R8;
    int64_t n = pixel_count(0, mip_count);
    uint8_t* out = new (std::nothrow) uint8_t[size_t(byte_size(0, mip_count, grey_format))];
    if (!out) return false;
    size_t pixel = size_t(bytes_per_pixel());
    for (int64_t i = 0; i < n; i++) {
        const uint8_t* in = buffer + size_t(i) * pixel;
        if (wide) {
            uint16_t c[3];
            std::memcpy(c, in, 6);
            // The weights 77, 151 and 28 sum to 256, and the added 128 rounds the shift: white
            // 65535 gives (16776960 + 128) >> 8 = 65535. Alpha is dropped.
            uint16_t y = uint16_t((77u * c[0] + 151u * c[1] + 28u * c[2] + 128u) >> 8);
            std::memcpy(out + 2 * size_t(i), &y, 2);
        } else {
            // The same weights for bytes: white 255 gives (65280 + 128) >> 8 = 255.
            out[i] = uint8_t((77u * in[0] + 151u * in[1] + 28u * in[2] + 128u) >> 8);
        }
    }
    return create(width, height, grey_format, depth, mip_count, out);
}

bool img_c::normalize(float& maximum) {
    // Set first, so maximum is 1 even when the image is refused.
    maximum = 1.0f;
    if (!buffer || !img_format_is_float(format)) return false;
    // Only level 0 is scanned: width times height times channels values.
    size_t n = size_t(width) * size_t(height) * size_t(channels());
    float* values = reinterpret_cast<float*>(buffer);
    for (size_t i = 0; i < n; i++) {
        if (values[i] > maximum) maximum = values[i];
    }
    // Because the search starts at 1, a largest value of 1 or less leaves the data alone; a
    // largest value of 4 divides each value by 4.
    if (maximum > 1.0f) {
        for (size_t i = 0; i < n; i++) values[i] /= maximum;
    }
    return true;
}
