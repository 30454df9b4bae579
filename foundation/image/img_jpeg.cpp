/*
 * Reads and writes JPEG through libjpeg with its own error, source and destination managers; each
 * is a struct whose libjpeg manager is the first member, so the pointer libjpeg holds can be cast
 * back to the struct. A fatal libjpeg error logs one failure and longjmps to the setjmp at the top
 * of decode or encode, which then return false; the public functions destroy the libjpeg object on
 * both paths. Reading works from one memory block that, once used up, feeds an end-of-image marker
 * and sets a flag that decode checks after the header, after starting and after each row. Decoded
 * pixels go into a local image that replaces the caller's only on success, and written bytes leave
 * through a 16 KiB buffer into an img_out_file_c.
 */
#include "foundation/image/img_jpeg.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <utility>

#include <jerror.h>
#include <jpeglib.h>

#include "foundation/image/img.h"

// libjpeg's fatal errors longjmp back to the setjmp of the running call, so
// the functions that call it keep no objects with destructors of their own.

namespace {

struct jpeg_error_t {
    jpeg_error_mgr manager;  // first: libjpeg hands back its address
    std::jmp_buf jump;
    // Points at the caller's log, which must outlive the libjpeg object.
    const img_log_t* log;
    // Set by the first warning, so later warnings are counted but not logged.
    bool warned;
};

// Called by libjpeg on any fatal error, including the ERREXIT raised by the destination: an
// out-of-memory code also marks the log, the message is logged as the failure, and control jumps
// back with value 1 so the setjmp branch returns false; libjpeg requires that this hook never
// return.
void on_error_exit(j_common_ptr cinfo) {
    jpeg_error_t* error = reinterpret_cast<jpeg_error_t*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    if (cinfo->err->msg_code == JERR_OUT_OF_MEMORY) error->log->mark_no_memory();
    error->log->fail("JPEG: %s", text);
    std::longjmp(error->jump, 1);
}

// Corrupt-data warnings: the first one is logged, trace messages are not.
void on_message(j_common_ptr cinfo, int level) {
    jpeg_error_t* error = reinterpret_cast<jpeg_error_t*>(cinfo->err);
    // Negative levels are warnings; levels of zero and above are trace messages, which are
    // dropped.
    if (level >= 0) return;
    // The count is kept even for warnings that are not logged.
    cinfo->err->num_warnings++;
    if (error->warned) return;
    error->warned = true;
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    error->log->warn("JPEG: %s", text);
}

void set_error_manager(jpeg_error_t& error, const img_log_t& log) {
    // jpeg_std_error fills every hook with its default first, so only the two replaced here differ
    // from the library's behaviour.
    jpeg_std_error(&error.manager);
    error.manager.error_exit = on_error_exit;
    error.manager.emit_message = on_message;
    error.log = &log;
    error.warned = false;
}

// Memory source: when the data run out it feeds an end-of-image marker, so
// the decoder stops instead of asking again, and remembers that it did.
struct jpeg_source_t {
    jpeg_source_mgr manager;  // first, as for the error manager
    bool ended;
};

const JOCTET end_of_image[2] = {0xFF, JPEG_EOI};

void init_source(j_decompress_ptr) {}

// Reached only once the memory block is used up: it marks the source ended and supplies the
// two-byte end-of-image marker, returning TRUE so libjpeg treats data as present; each later call
// supplies the marker again.
boolean fill_input_buffer(j_decompress_ptr cinfo) {
    reinterpret_cast<jpeg_source_t*>(cinfo->src)->ended = true;
    cinfo->src->next_input_byte = end_of_image;
    cinfo->src->bytes_in_buffer = sizeof end_of_image;
    return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* source = cinfo->src;
    // Skips are clamped to what remains: asking for 100 bytes with 30 left moves 30 and leaves 0,
    // so the next read goes through fill_input_buffer.
    size_t n = size_t(count) < source->bytes_in_buffer ? size_t(count) : source->bytes_in_buffer;
    source->next_input_byte += n;
    source->bytes_in_buffer -= n;  // past the end the next fill ends the image
}

void term_source(j_decompress_ptr) {}

bool decode(jpeg_decompress_struct& cinfo, jpeg_error_t& error, jpeg_source_t& source, size_t encoded_size,
            const img_log_t& log, img_c& decoded) {
    // setjmp comes before jpeg_create_decompress so that errors from creation onward land here; no
    // local object in this function needs a destructor, which longjmp would skip.
    if (setjmp(error.jump)) return false;
    jpeg_create_decompress(&cinfo);
    cinfo.src = &source.manager;
    jpeg_read_header(&cinfo, TRUE);
    // A header that needed the fed end marker to finish counts as truncated even when libjpeg
    // accepted it.
    if (source.ended) return log.fail("truncated JPEG header");
    jpeg_calc_output_dimensions(&cinfo);
    int components = cinfo.output_components;
    // Only one, three or four components map to a format below, so two-component files fail here.
    if (components != 1 && components != 3 && components != 4) return log.fail("JPEG of %d components", components);
    // Huffman coding spends at least one bit on every block.
    if (!cinfo.arith_code) {
        int64_t blocks = 0;
        for (int i = 0; i < cinfo.num_components; i++) {
            blocks += int64_t(cinfo.comp_info[i].width_in_blocks) * cinfo.comp_info[i].height_in_blocks;
        }
        // A 64 × 64 single component has 8 × 8 = 64 blocks and needs at least 8 bytes; huge
        // dimensions declared in a small file therefore fail before any allocation.
        if (blocks / 8 > int64_t(encoded_size)) return log.fail("truncated JPEG data");
    }
    if (!img_check_size(cinfo.output_width, cinfo.output_height, components, 0, 0, log)) return false;
    // A progressive file keeps all its coefficients, twice the pixels' size.
    int64_t budget = img_max_read_bytes() < INT64_MAX / 3 ? img_max_read_bytes() * 3 : INT64_MAX;
    cinfo.mem->max_memory_to_use = long(budget < LONG_MAX ? budget : LONG_MAX);
    jpeg_start_decompress(&cinfo);
    // Starting a progressive file reads all of its scans, so running out of data can show up here.
    if (source.ended) return log.fail("truncated JPEG data");
    int32_t format = components == 1   ? OZMSDK_IMG_FORMAT_R8
                     : components == 3 ? OZMSDK_IMG_FORMAT_RGB8
                                       : OZMSDK_IMG_FORMAT_RGBA8;
    if (!decoded.create(int32_t(cinfo.output_width), int32_t(cinfo.output_height), format)) return log.no_memory();
    size_t row_size = size_t(cinfo.output_width) * size_t(components);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Rows are packed without padding, width × components bytes apart, and libjpeg writes each
        // straight into place.
        JSAMPROW row = decoded.buffer + size_t(cinfo.output_scanline) * row_size;
        jpeg_read_scanlines(&cinfo, &row, 1);
        // A fed end marker means libjpeg padded the missing data; the check is made only while
        // rows remain, so it does not fire once the last row is out.
        if (source.ended && cinfo.output_scanline < cinfo.output_height) return log.fail("truncated JPEG data");
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

// Destination: the compressed bytes go out through the image file, which
// says why a write failed.
struct jpeg_destination_t {
    jpeg_destination_mgr manager;  // first, as for the error manager
    img_out_file_c* out;
    // libjpeg fills this buffer; empty_destination flushes all of it and end_destination flushes
    // the filled part.
    JOCTET buffer[16384];
};

void start_destination(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<jpeg_destination_t*>(cinfo->dest);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = sizeof destination->buffer;
}

// libjpeg calls this when the buffer is full; it writes the whole buffer regardless of
// free_in_buffer, as the library requires, and a failed write raises JERR_FILE_WRITE, which
// reaches on_error_exit and jumps out of encode.
boolean empty_destination(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<jpeg_destination_t*>(cinfo->dest);
    if (!destination->out->write(destination->buffer, sizeof destination->buffer)) ERREXIT(cinfo, JERR_FILE_WRITE);
    start_destination(cinfo);
    return TRUE;
}

void end_destination(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<jpeg_destination_t*>(cinfo->dest);
    // Only the filled part goes out: 16384 minus the free bytes.
    const size_t n = sizeof destination->buffer - destination->manager.free_in_buffer;
    if (!destination->out->write(destination->buffer, n)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

bool encode(jpeg_compress_struct& cinfo, jpeg_error_t& error, jpeg_destination_t& destination, const img_c& image,
            int32_t quality) {
    // As in decode, setjmp precedes creation, so every libjpeg error makes encode return false.
    if (setjmp(error.jump)) return false;
    jpeg_create_compress(&cinfo);
    bool grey = image.format == OZMSDK_IMG_FORMAT_R8;
    // in_color_space must be set before jpeg_set_defaults, which chooses the file's colour space
    // and tables from it.
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.input_components = grey ? 1 : 3;
    cinfo.data_precision = 8;
    cinfo.input_gamma = 1.0;
    cinfo.image_width = JDIMENSION(image.width);
    cinfo.image_height = JDIMENSION(image.height);
    // Quality is clamped into 0–100, so 150 becomes 100 and −5 becomes 0; FALSE lets low qualities
    // use quantisation entries above 255.
    jpeg_set_quality(&cinfo, quality < 0 ? 0 : quality > 100 ? 100 : quality, FALSE);
    cinfo.dest = &destination.manager;
    // TRUE writes complete tables, so the file stands on its own.
    jpeg_start_compress(&cinfo, TRUE);
    size_t row_size = size_t(image.width) * size_t(cinfo.input_components);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = image.buffer + size_t(cinfo.next_scanline) * row_size;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

}  // namespace

// Rejects an image with no buffer or with any format other than R8 or RGB8 before opening the
// file; encode errors are logged by on_error_exit, and out.finish runs only when encode returned
// true.
bool img_jpeg_write(const img_c& image, const char* path, int32_t quality, const img_log_t& log) {
    if (!image.buffer || (image.format != OZMSDK_IMG_FORMAT_R8 && image.format != OZMSDK_IMG_FORMAT_RGB8)) {
        return log.fail("JPEG takes R8 or RGB8 images only");
    }
    img_out_file_c out;
    if (!out.open(path, log)) return false;
    jpeg_compress_struct cinfo = {};
    jpeg_error_t error;
    set_error_manager(error, log);
    cinfo.err = &error.manager;
    jpeg_destination_t destination;
    destination.manager.init_destination = start_destination;
    destination.manager.empty_output_buffer = empty_destination;
    destination.manager.term_destination = end_destination;
    destination.out = &out;
    bool written = encode(cinfo, error, destination, image, quality);
    // Runs on both paths, releasing libjpeg's memory whether encode finished or jumped out.
    jpeg_destroy_compress(&cinfo);
    return written && out.finish();
}

// Decodes into a local image and moves it into image only when decode succeeded, so a failure
// leaves the caller's image as it was.
bool img_jpeg_read(img_c& image, const uint8_t* data, size_t size, const img_log_t& log) {
    jpeg_decompress_struct cinfo = {};
    jpeg_error_t error;
    set_error_manager(error, log);
    cinfo.err = &error.manager;
    // Zero-initialised, so ended starts false.
    jpeg_source_t source = {};
    source.manager.next_input_byte = data;
    // The whole block is handed over at once, so fill_input_buffer is reached only after all of it
    // is consumed.
    source.manager.bytes_in_buffer = size;
    source.manager.init_source = init_source;
    source.manager.fill_input_buffer = fill_input_buffer;
    source.manager.skip_input_data = skip_input_data;
    // libjpeg's own resynchronisation handles damaged restart markers.
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = term_source;
    img_c decoded;
    bool read = decode(cinfo, error, source, size, log, decoded);
    jpeg_destroy_decompress(&cinfo);
    if (!read) return false;
    image = std::move(decoded);
    return true;
}
