// img_c's file operations: the codec is picked by the name's extension.

#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "foundation/image/img.h"
#include "foundation/image/img_bmp.h"
#include "foundation/image/img_codec.h"
#include "foundation/image/img_hdr.h"
#include "foundation/image/img_jpeg.h"
#include "foundation/image/img_png.h"
#include "foundation/image/img_tga.h"
#include "foundation/image/img_tiff.h"
#include "foundation/vfile.h"

namespace {

// The codecs a file name can select; dds is recognised by its extension but has no reader or
// writer.
enum class codec_t { unknown, dds, tga, bmp, hdr, png, jpeg, tiff };

// By the text from the name's last '.', in any case.
codec_t codec_of(const char* name) {
    // A null name or one without a '.' is unknown. The extension keeps its dot and is compared in
    // lower case, so "photo.JPEG" maps to jpeg and "a.tar.png" to png.
    const char* dot = name ? std::strrchr(name, '.') : nullptr;
    if (!dot) return codec_t::unknown;
    std::string extension(dot);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    struct entry_t {
        const char* extension;
        codec_t codec;
    };
    static const entry_t table[] = {
        {".jpg", codec_t::jpeg}, {".jpeg", codec_t::jpeg}, {".png", codec_t::png}, {".tif", codec_t::tiff},
        {".tiff", codec_t::tiff}, {".tga", codec_t::tga},  {".bmp", codec_t::bmp}, {".dds", codec_t::dds},
        {".hdr", codec_t::hdr},
    };
    for (const entry_t& e : table) {
        if (extension == e.extension) return e.codec;
    }
    return codec_t::unknown;
}

// Hands the bytes to the codec's reader; dds and unknown go to log.fail, and its result is
// returned.
bool decode(codec_t codec, img_c& image, const uint8_t* data, size_t size, const img_log_t& log) {
    switch (codec) {
        case codec_t::tga: return img_tga_read(image, data, size, log);
        case codec_t::bmp: return img_bmp_read(image, data, size, log);
        case codec_t::hdr: return img_hdr_read(image, data, size, log);
        case codec_t::png: return img_png_read(image, data, size, log);
        case codec_t::jpeg: return img_jpeg_read(image, data, size, log);
        case codec_t::tiff: return img_tiff_read(image, data, size, log);
        case codec_t::dds: return log.fail("DDS files are not supported");
        case codec_t::unknown: break;
    }
    return log.fail("unknown image file type");
}

}  // namespace

bool img_c::save(const char* path, int32_t quality, trace_c* logger, progress_c* progress) const {
    // Only jpeg receives quality; progress reaches every writer through log.
    img_log_t log{path, logger, nullptr, progress};
    switch (codec_of(path)) {
        case codec_t::tga: return img_tga_write(*this, path, log);
        case codec_t::bmp: return img_bmp_write(*this, path, log);
        case codec_t::hdr: return img_hdr_write(*this, path, log);
        case codec_t::png: return img_png_write(*this, path, log);
        case codec_t::jpeg: return img_jpeg_write(*this, path, quality, log);
        case codec_t::tiff: return img_tiff_write(*this, path, log);
        case codec_t::dds: return log.fail("DDS files are not supported");
        case codec_t::unknown: break;
    }
    return log.fail("unknown image file type");
}

bool img_c::can_save(const char* path) {
    const codec_t codec = codec_of(path);
    // True for the six codecs that have a writer in save.
    return codec != codec_t::unknown && codec != codec_t::dds;
}

bool img_c::load(const char* path, trace_c* logger, bool* out_of_memory) {
    // destroy runs first, so a failed load never keeps the previous image; the out-of-memory flag
    // is cleared before any work, and its pointer travels in log.
    destroy();
    if (out_of_memory) *out_of_memory = false;
    img_log_t log{path, logger, out_of_memory};
    codec_t codec = codec_of(path);
    // An unusable extension fails before the file is read.
    if (codec == codec_t::unknown || codec == codec_t::dds) return decode(codec, *this, nullptr, 0, log);
    // The file's bytes and the decoders' working memory come from the heap.
    try {
        vfile_c file;
        if (!file.load(path, 0)) return log.fail("cannot read the file");
        return decode(codec, *this, file.get_buf(), size_t(file.get_size()), log);
    } catch (const std::bad_alloc&) {
        // A std::bad_alloc thrown while reading or decoding drops any partly built image before
        // reporting.
        destroy();
        return log.no_memory();
    }
}

bool img_c::load_memory(const vfile_c& file, int32_t kind, int32_t length, trace_c* logger) {
    img_log_t log{file.get_path(), logger};
    // kind 0 chooses by the file's path and falls back to jpeg for unknown or dds, kind 1 forces
    // jpeg, and any other kind means tga.
    codec_t codec = codec_t::tga;
    if (kind == 0) {
        codec = codec_of(file.get_path());
        if (codec == codec_t::unknown || codec == codec_t::dds) codec = codec_t::jpeg;
    } else if (kind == 1) {
        codec = codec_t::jpeg;
    }
    size_t size = 0;
    // The input runs from cursor to the end of the buffer; with no buffer, or a cursor outside it,
    // the size is 0 and the decoder receives a null pointer.
    if (file.get_buf() && file.cursor >= 0 && file.cursor < file.get_size()) {
        size = size_t(file.get_size() - file.cursor);
    }
    // A non-negative length only shortens jpeg input: length 100 with 500 bytes left passes 100.
    if (codec == codec_t::jpeg && length >= 0 && size_t(length) < size) size = size_t(length);
    try {
        // Unlike load, the image is not destroyed beforehand or after an allocation failure.
        return decode(codec, *this, size ? file.get_buf() + file.cursor : nullptr, size, log);
    } catch (const std::bad_alloc&) {
        return log.no_memory();
    }
}
