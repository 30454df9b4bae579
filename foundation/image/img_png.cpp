/*
 * Reads PNG from memory and writes it to a file through libpng. Reading first checks the signature
 * and that every chunk's stated length fits the data. It then runs libpng from an img_bytes_t
 * cursor placed after the signature, decodes into a local image and moves that in only on success.
 * Errors raised inside libpng go to on_error, which logs through the shared png_context_t and
 * jumps back to the setjmp in decode or encode; these return false, and the caller frees libpng's
 * structures either way.
 */
#include "foundation/image/img_png.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>
#include <utility>

#include "foundation/image/img.h"

// libpng reports errors by longjmp to the setjmp of the running call, so the
// functions that call it keep no objects with destructors of their own.

namespace {

// Handed to libpng both as the error pointer and as the I/O pointer. in is set only for reading
// and out only for writing; the other stays null.
struct png_context_t {
    const img_log_t* log;
    img_bytes_t* in;
    img_out_file_c* out;
};

constexpr bool swap_16 = std::endian::native == std::endian::little;  // PNG samples are big-endian

// png_longjmp does not return, so the message is logged first. The jump lands in decode or encode,
// which then return false.
void on_error(png_structp png, png_const_charp message) {
    static_cast<png_context_t*>(png_get_error_ptr(png))->log->fail("PNG: %s", message);
    png_longjmp(png, 1);
}

// Complaints about ancillary chunks: the image itself is fine.
void on_warning(png_structp, png_const_charp) {}

void read_data(png_structp png, png_bytep out, size_t n) {
    // A null from take raises png_error, which jumps out before the copy.
    const uint8_t* bytes = static_cast<png_context_t*>(png_get_io_ptr(png))->in->take(n);
    if (!bytes) png_error(png, "truncated data");
    std::memcpy(out, bytes, n);
}

void write_data(png_structp png, png_bytep bytes, size_t n) {
    if (!static_cast<png_context_t*>(png_get_io_ptr(png))->out->write(bytes, n)) png_error(png, "cannot write");
}

// The save flushes the whole file when it is done.
void flush_data(png_structp) {}

// Every chunk must lie within the data: libpng allocates and clears what a
// chunk's length says before it finds the bytes missing.
bool chunks_fit(const uint8_t* data, size_t size) {
    // Each chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC, hence
    // the 12 extra bytes. The length is read into 64 bits, so adding 12 cannot wrap. The loop
    // needs the 8 header bytes to read a chunk and stops at IEND, so a tail shorter than 8 bytes
    // passes this check and is left for libpng to reject.
    for (size_t pos = 8; size - pos >= 8;) {
        uint64_t length = uint64_t(data[pos]) << 24 | data[pos + 1] << 16 | data[pos + 2] << 8 | data[pos + 3];
        if (length + 12 > size - pos) return false;
        if (std::memcmp(data + pos + 4, "IEND", 4) == 0) break;
        pos += size_t(length) + 12;
    }
    return true;
}

bool decode(png_structp png, png_infop info, size_t encoded_size, const img_log_t& log, img_c& decoded) {
    // The setjmp has to sit in the function that calls libpng. A later png_error comes back here
    // with a nonzero value.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_sig_bytes(png, 8);
    // Transparency is not applied: a palette image reads as its colours.
    static const png_byte transparency[] = {'t', 'R', 'N', 'S', 0};
    // Marking tRNS as never kept makes libpng drop the chunk, so palette images gain no alpha
    // channel.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, transparency, 1);
    png_read_info(png, info);
    png_uint_32 width, height;
    int depth, color;
    png_get_IHDR(png, info, &width, &height, &depth, &color, nullptr, nullptr, nullptr);
    if (color == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    } else if (depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    // On little-endian hosts the swap leaves 16-bit samples in host order in the buffer.
    if (depth == 16 && swap_16) png_set_swap(png);
    // This returns 7 for Adam7 files and 1 otherwise. It is called before png_read_update_info so
    // that the row size and channel count reflect every transform.
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    int channels = png_get_channels(png, info);
    int wide = png_get_bit_depth(png, info) == 16;
    if (channels < 1 || channels > 4) return log.fail("PNG of %d channels", channels);
    // Channel counts 1 to 4 map onto the formats that follow NONE for 8-bit samples, and onto
    // those that follow RGBA8 for 16-bit ones.
    int32_t format = channels + (wide ? OZMSDK_IMG_FORMAT_RGBA8 : OZMSDK_IMG_FORMAT_NONE);
    int64_t pixel = img_format_bytes_per_pixel(format);
    // Deflate expands its data at most 1032 times.
    if (!img_check_size(width, height, pixel, encoded_size, 1032, log)) return false;
    size_t row = size_t(width) * size_t(pixel);
    // A mismatch would mean the transforms produced a layout other than the chosen format, and
    // png_read_row would not fit the rows.
    if (png_get_rowbytes(png, info) != row) return log.fail("PNG rows of an unexpected size");
    if (!decoded.create(int32_t(width), int32_t(height), format)) return log.no_memory();
    // Every pass reads every row into the same buffer. libpng fills in only that pass's pixels, so
    // the rows are whole after the last pass.
    for (int pass = 0; pass < passes; pass++) {
        for (png_uint_32 y = 0; y < height; y++) png_read_row(png, decoded.buffer + y * row, nullptr);
    }
    // Reads the chunks that follow the image data, so a damaged tail still fails the read.
    png_read_end(png, nullptr);
    return true;
}

bool encode(png_structp png, png_infop info, const img_c& image) {
    if (setjmp(png_jmpbuf(png))) return false;
    static const int color_types[4] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                       PNG_COLOR_TYPE_RGB_ALPHA};
    // Within R8 to RGBA16, the formats after RGBA8 are the 16-bit ones. channels() - 1 picks grey,
    // grey-alpha, RGB or RGBA.
    int wide = image.format > OZMSDK_IMG_FORMAT_RGBA8;
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), wide ? 16 : 8,
                 color_types[image.channels() - 1], PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Set after png_write_info, so only the row samples are swapped into big-endian order.
    if (wide && swap_16) png_set_swap(png);
    size_t row = size_t(image.width) * size_t(image.bytes_per_pixel());
    for (int32_t y = 0; y < image.height; y++) png_write_row(png, image.buffer + size_t(y) * row);
    png_write_end(png, info);
    return true;
}

}  // namespace

bool img_png_write(const img_c& image, const char* path, const img_log_t& log) {
    // Only R8 to RGBA16 map onto PNG colour types; anything else is refused before a file is
    // opened.
    if (!image.buffer || image.format < OZMSDK_IMG_FORMAT_R8 || image.format > OZMSDK_IMG_FORMAT_RGBA16) {
        return log.fail("PNG takes R8 to RGBA16 images only");
    }
    img_out_file_c out;
    if (!out.open(path, log)) return false;
    png_context_t context{&log, nullptr, &out};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, on_error, on_warning);
    if (!png) return log.fail("cannot start libpng");
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &context, write_data, flush_data);
    // A null info is reported as out of memory without calling encode. png_destroy_write_struct
    // runs in both cases.
    bool written = info ? encode(png, info, image) : log.fail("out of memory");
    png_destroy_write_struct(&png, &info);
    // finish runs only after a successful encode, and its failure fails the save.
    return written && out.finish();
}

bool img_png_read(img_c& image, const uint8_t* data, size_t size, const img_log_t& log) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return log.fail("not a PNG file");
    // Runs before libpng starts, so a chunk that claims far more bytes than the file holds is
    // refused before libpng allocates for it.
    if (!chunks_fit(data, size)) return log.fail("truncated PNG data");
    // The cursor starts past the 8 signature bytes, matching png_set_sig_bytes(png, 8) in decode.
    img_bytes_t in{data, size, 8};
    png_context_t context{&log, &in, nullptr};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, on_error, on_warning);
    if (!png) return log.fail("cannot start libpng");
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &context, read_data);
    // Text and profile chunks inflate to at most this much.
    png_set_chunk_malloc_max(png, 8000000);
    // Declared here, outside decode, so a longjmp into decode skips no destructor of it. image is
    // replaced only when the read succeeds.
    img_c decoded;
    bool read = info ? decode(png, info, size, log, decoded) : log.no_memory();
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) return false;
    image = std::move(decoded);
    return true;
}
