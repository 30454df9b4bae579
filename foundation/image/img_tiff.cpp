/*
 * Reads TIFF from a memory buffer and writes it through img_out_file_c, in both cases by handing
 * libtiff client callbacks. Each call gets its own open options, whose error handler logs to that
 * call's log and sets tiff_call_t::failed; callers add their own message only when libtiff said
 * nothing. Reading maps the file's sample layout to an image format, bounds the size, then copies
 * scanlines into a fresh image, interleaving separate planes. Writing sets tags for contiguous,
 * uncompressed rows.
 */
#include "foundation/image/img_tiff.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "foundation/image/img.h"

namespace {

// Shared by one read or write and its handlers for the life of one TIFF handle; failed records
// that an error was already logged.
struct tiff_call_t {
    const img_log_t* log;
    bool failed;
};

int on_error(TIFF*, void* user_data, const char* module, const char* format, va_list args) {
    tiff_call_t* call = static_cast<tiff_call_t*>(user_data);
    char text[512];
    // vsnprintf cuts messages longer than 511 characters.
    std::vsnprintf(text, sizeof text, format, args);
    call->log->fail("TIFF: %s", text);
    call->failed = true;
    return 1;  // handled here, not by the process-wide handler
}

// Unknown tags and the like: the image itself is fine.
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

void silent(const char*, const char*, va_list) {}

// Options that send this call's messages to its own log. The few messages
// libtiff raises without a file go to process-wide handlers, silenced once.
TIFFOpenOptions* open_options(tiff_call_t& call) {
    static std::once_flag silenced;
    // call_once ensures that concurrent first calls set these handlers only one time.
    std::call_once(silenced, [] {
        TIFFSetErrorHandler(silent);
        TIFFSetWarningHandler(silent);
    });
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    // The handlers receive &call, so call must outlive the TIFF handle opened with these options.
    TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, &call);
    TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, &call);
    // Caps any single libtiff allocation at the image read limit.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(img_max_read_bytes()));
    return options;
}

// A read position over a buffer the caller owns; pos may lie past size after a seek.
struct tiff_memory_t {
    const uint8_t* data;
    toff_t size;
    toff_t pos;
};

tmsize_t memory_read(thandle_t handle, void* out, tmsize_t n) {
    tiff_memory_t* m = static_cast<tiff_memory_t*>(handle);
    if (n < 0) return -1;
    // Reads stop at the end: with size 100, pos 90 and n 20, 10 bytes are copied; a pos past the
    // end copies none.
    toff_t left = m->pos < m->size ? m->size - m->pos : 0;
    toff_t count = toff_t(n) < left ? toff_t(n) : left;
    if (count) std::memcpy(out, m->data + m->pos, size_t(count));
    m->pos += count;
    return tmsize_t(count);
}

// The memory source is read-only.
tmsize_t memory_write(thandle_t, void*, tmsize_t) { return -1; }

toff_t memory_seek(thandle_t handle, toff_t offset, int whence) {
    tiff_memory_t* m = static_cast<tiff_memory_t*>(handle);
    toff_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size : 0;
    // A base plus offset that would wrap past UINT64_MAX is refused; seeking beyond size is
    // allowed, and later reads then return 0 bytes.
    if (offset > UINT64_MAX - base) return toff_t(-1);
    m->pos = base + offset;
    return m->pos;
}

int memory_close(thandle_t) { return 0; }

toff_t memory_size(thandle_t handle) { return static_cast<tiff_memory_t*>(handle)->size; }

int memory_map(thandle_t handle, void** base, toff_t* size) {
    // Lets libtiff read the buffer in place; nothing is allocated, so unmap has nothing to
    // release.
    tiff_memory_t* m = static_cast<tiff_memory_t*>(handle);
    *base = const_cast<uint8_t*>(m->data);
    *size = m->size;
    return 1;
}

void memory_unmap(thandle_t, void*, toff_t) {}

// Writing goes through the image file of the save that replaces the target.
img_out_file_c& out_of(thandle_t handle) { return *static_cast<img_out_file_c*>(handle); }
std::FILE* stream_of(thandle_t handle) { return out_of(handle).file(); }

tmsize_t stream_read(thandle_t handle, void* out, tmsize_t n) {
    // Reads go straight to the output's FILE.
    return n < 0 ? -1 : tmsize_t(std::fread(out, 1, size_t(n), stream_of(handle)));
}

// After a failed write or seek the C library's buffer is in no state to
// take more: the image file takes none.
tmsize_t stream_write(thandle_t handle, void* data, tmsize_t n) {
    return n >= 0 && out_of(handle).write(data, size_t(n)) ? n : -1;
}

toff_t stream_seek(thandle_t handle, toff_t offset, int whence) {
    // Offsets above INT64_MAX cannot be passed to the signed seek; the new position is read back
    // with ftello64.
    if (offset > toff_t(INT64_MAX) || !out_of(handle).seek(int64_t(offset), whence)) return toff_t(-1);
    return toff_t(ftello64(stream_of(handle)));
}

toff_t stream_size(thandle_t handle) {
    std::FILE* file = stream_of(handle);
    const int64_t at = ftello64(file);
    // Measures the size by seeking to the end and back to the saved position; any failure reports
    // size 0.
    if (at < 0 || fseeko64(file, 0, SEEK_END) != 0) return 0;
    const int64_t size = ftello64(file);
    fseeko64(file, at, SEEK_SET);
    return size < 0 ? 0 : toff_t(size);
}

// The save closes the stream.
int stream_close(thandle_t) { return 0; }

// Returning 0 tells libtiff the output cannot be mapped.
int stream_map(thandle_t, void**, toff_t*) { return 0; }

// The image format for the samples, or NONE. Grey, RGB and RGBA only: two
// samples would be grey with alpha, which has no image format here.
int32_t format_of(uint16_t bits, uint16_t sample_format, uint16_t samples) {
    if (samples < 1 || samples > 4 || samples == 2) return OZMSDK_IMG_FORMAT_NONE;
    int32_t first = OZMSDK_IMG_FORMAT_NONE;
    if (sample_format == SAMPLEFORMAT_UINT && bits == 8) first = OZMSDK_IMG_FORMAT_R8;
    if (sample_format == SAMPLEFORMAT_UINT && bits == 16) first = OZMSDK_IMG_FORMAT_R16;
    if (sample_format == SAMPLEFORMAT_IEEEFP && bits == 16) first = OZMSDK_IMG_FORMAT_R16F;
    if (sample_format == SAMPLEFORMAT_IEEEFP && bits == 32) first = OZMSDK_IMG_FORMAT_R32F;
    // Relies on each sample type's one- to four-channel formats following one another: 8-bit UINT
    // with 3 samples gives R8 + 2.
    return first == OZMSDK_IMG_FORMAT_NONE ? first : first + samples - 1;
}

bool read_pixels(TIFF* tif, size_t encoded_size, const img_log_t& log, img_c& decoded) {
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, planar = 0, sample_format = 0, compression = 0, photometric = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    // Width and height stay 0 when their tags are missing; the other fields fall back to libtiff
    // defaults.
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sample_format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    int32_t format = format_of(bits, sample_format, samples);
    if (format == OZMSDK_IMG_FORMAT_NONE) {
        return log.fail("unsupported TIFF samples (%u of %u bits, format %u)", samples, bits, sample_format);
    }
    // Uncompressed data hold every byte; no codec expands more than 4096 times.
    int64_t ratio = compression == COMPRESSION_NONE ? 1 : 4096;
    int64_t pixel = img_format_bytes_per_pixel(format);
    // This runs before decoded is created, so an oversized header fails without allocating.
    if (!img_check_size(width, height, pixel, encoded_size, ratio, log)) return false;
    if (compression == COMPRESSION_JPEG && photometric == PHOTOMETRIC_YCBCR) {
        // libtiff then converts JPEG-coded YCbCr to RGB, so the scanlines hold the 3 samples
        // format_of expected.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    bool separate = planar == PLANARCONFIG_SEPARATE;
    size_t channel = size_t(img_format_bytes_per_channel(format));
    size_t row_size = size_t(width) * size_t(pixel);
    size_t scanline = size_t(TIFFScanlineSize64(tif));
    // Contiguous rows hold whole pixels, while separate planes hold one channel per pixel; for
    // RGB16 10 pixels wide that is 60 or 20 bytes.
    if (scanline != (separate ? size_t(width) * channel : row_size)) return log.fail("TIFF rows of an unexpected size");
    std::unique_ptr<uint8_t[]> line(new (std::nothrow) uint8_t[scanline]);
    if (!line || !decoded.create(int32_t(width), int32_t(height), format)) return log.no_memory();
    for (uint16_t plane = 0; plane < (separate ? samples : 1); plane++) {
        for (uint32_t y = 0; y < height; y++) {
            if (TIFFReadScanline(tif, line.get(), y, plane) < 0) return false;  // libtiff said why
            uint8_t* out = decoded.buffer + size_t(y) * row_size;
            if (!separate) {
                std::memcpy(out, line.get(), row_size);
                continue;
            }
            for (uint32_t x = 0; x < width; x++) {
                // Each plane's channel goes to its slot within every pixel: plane 2 of RGB16 lands
                // at bytes 4 and 5.
                std::memcpy(out + x * size_t(pixel) + plane * channel, line.get() + x * channel, channel);
            }
        }
    }
    return true;
}

bool write_pixels(TIFF* tif, const img_c& image) {
    uint16_t channels = uint16_t(image.channels());
    // Relies on float formats being numbered after every integer one.
    bool is_float = image.format >= OZMSDK_IMG_FORMAT_R16F;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.height));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(image.bytes_per_channel() * 8));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // One or two channels are written as grey, three or four as RGB.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, channels < 3 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    if (channels == 2 || channels == 4) {
        // The last sample is alpha; without saying so the file is not valid.
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, is_float ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    // A request of uint32_t(-1) lets libtiff pick its default strip height.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, uint32_t(-1)));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    size_t row_size = size_t(image.width) * size_t(image.bytes_per_pixel());
    std::vector<uint8_t> row(row_size);  // libtiff may change the row it is given
    for (int32_t y = 0; y < image.height; y++) {
        std::memcpy(row.data(), image.buffer + size_t(y) * row_size, row_size);
        if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0) return false;
    }
    // The directory is written last, after every row, and returns 1 on success.
    return TIFFWriteDirectory(tif) == 1;
}

}  // namespace

bool img_tiff_write(const img_c& image, const char* path, const img_log_t& log) {
    if (!image.buffer || !img_format_is_plain(image.format)) return log.fail("TIFF takes R8 to RGBA32F images only");
    tiff_call_t call{&log, false};
    TIFFOpenOptions* options = open_options(call);
    if (!options) return log.fail("out of memory");
    img_out_file_c out;
    // The output is opened before libtiff, so a failed open needs only the options freed.
    if (!out.open(path, log)) {
        TIFFOpenOptionsFree(options);
        return false;
    }
    // The path only names the file in libtiff's messages; the bytes go through the callbacks to
    // out.
    TIFF* tif = TIFFClientOpenExt(path, "w", &out, stream_read, stream_write, stream_seek, stream_close,
                                  stream_size, stream_map, memory_unmap, options);
    TIFFOpenOptionsFree(options);
    // When the error handler has already logged, no second message is added.
    if (!tif) return call.failed ? false : log.fail("cannot start libtiff");
    bool written = write_pixels(tif, image);
    // Flushes what libtiff holds: its failures show in call.failed.
    TIFFClose(tif);
    if (!written || call.failed) return call.failed ? false : log.fail("cannot write the file");
    // finish runs only after TIFFClose has flushed everything and no error was reported.
    return out.finish();
}

bool img_tiff_read(img_c& image, const uint8_t* data, size_t size, const img_log_t& log) {
    tiff_call_t call{&log, false};
    TIFFOpenOptions* options = open_options(call);
    if (!options) return log.no_memory();
    tiff_memory_t memory{data, toff_t(size), 0};
    // log.name, when set, names the data in libtiff's messages.
    TIFF* tif = TIFFClientOpenExt(log.name ? log.name : "memory", "r", &memory, memory_read, memory_write, memory_seek,
                                  memory_close, memory_size, memory_map, memory_unmap, options);
    TIFFOpenOptionsFree(options);
    if (!tif) return call.failed ? false : log.fail("not a TIFF file");
    img_c decoded;
    bool read = read_pixels(tif, size, log, decoded);
    // The handle is closed whether or not reading succeeded, and decoded replaces image only after
    // a full read.
    TIFFClose(tif);
    if (!read) return false;
    image = std::move(decoded);
    return true;
}
