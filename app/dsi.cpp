#include "app/dsi.h"

#include "render/frame/frame.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Channel rows go out as the machine holds its floats.
static_assert(std::endian::native == std::endian::little, "the file is little-endian");

constexpr char signature[] = "Double-precision Synthetic Image - LUMIVEXON by: Velnor Quask Drembt";
static_assert(sizeof signature == 69, "68 characters and the NUL");
constexpr int32_t dsi_version = 256;

// Header field offsets.
constexpr int at_version = 69;
constexpr int at_storage = 73;
constexpr int at_width = 74;
constexpr int at_height = 78;
constexpr int at_supersampling = 82;
constexpr int at_samples = 86;
constexpr int at_offsets = 94;
static_assert(at_offsets + 8 * FRAME_CHANNEL_COUNT == dsi_header_size);

uint64_t get_le(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

void put_le(uint8_t* p, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

int32_t get_i32(const uint8_t* p) { return static_cast<int32_t>(static_cast<uint32_t>(get_le(p, 4))); }

// Keeps 19 channels of 12 bytes a pixel, plus the header, inside 64 bits.
constexpr int64_t max_pixels = (INT64_MAX - dsi_header_size) / (FRAME_CHANNEL_COUNT * 12);

// The shapes a render or the placeholder frame can have; anything else in
// a header is damage, and would otherwise divide by zero or overflow sizes.
bool sound_shape(int64_t width, int64_t height, int64_t supersampling) {
    if (supersampling < 1 || supersampling > 3 || width <= 0 || height <= 0) return false;
    if (width % (4 * supersampling) != 0 || height % (4 * supersampling) != 0) return false;
    return width * height <= max_pixels;  // each below 2^31: no overflow
}

// Fills the offsets of the present channels packed from the header on, 0
// for the others; returns the end of the last channel. Needs a sound shape.
int64_t packed_offsets(FRAME_STORAGE storage, int64_t width, int64_t height, const bool* present, int64_t* offsets) {
    int64_t running = dsi_header_size;
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c) {
        offsets[c] = 0;
        if (!present[c]) continue;
        offsets[c] = running;
        running += width * height * frame_channel_bytes_per_pixel(static_cast<FRAME_CHANNEL>(c), storage);
    }
    return running;
}

int64_t file_size(std::FILE* file) {
    const int64_t here = ftello64(file);
    if (here < 0 || fseeko64(file, 0, SEEK_END) != 0) return -1;
    const int64_t size = ftello64(file);
    return fseeko64(file, here, SEEK_SET) == 0 ? size : -1;
}

bool write_all(const frame_c& frame, std::FILE* file) {
    uint8_t header[dsi_header_size] = {};
    std::memcpy(header, signature, sizeof signature);
    put_le(header + at_version, dsi_version, 4);
    header[at_storage] = frame.storage() == FRAME_STORAGE_FULL ? 0 : 1;
    put_le(header + at_width, static_cast<uint32_t>(frame.width()), 4);
    put_le(header + at_height, static_cast<uint32_t>(frame.height()), 4);
    put_le(header + at_supersampling, static_cast<uint32_t>(frame.supersampling()), 4);
    put_le(header + at_samples, frame.total_samples(), 8);

    bool present[FRAME_CHANNEL_COUNT];
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c) present[c] = frame.channel(static_cast<FRAME_CHANNEL>(c)) != nullptr;
    int64_t offsets[FRAME_CHANNEL_COUNT];
    packed_offsets(frame.storage(), frame.width(), frame.height(), present, offsets);
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c)
        put_le(header + at_offsets + 8 * c, static_cast<uint64_t>(offsets[c]), 8);

    if (std::fwrite(header, 1, sizeof header, file) != sizeof header) return false;
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c)
        if (present[c] && !frame.channel(static_cast<FRAME_CHANNEL>(c))->write_rows(file)) return false;
    return std::fflush(file) == 0 && !std::ferror(file);
}

bool read_all(frame_c& frame, std::FILE* file) {
    uint8_t header[dsi_header_size] = {};
    if (std::fread(header, 1, sizeof header, file) != sizeof header) return false;
    if (std::memcmp(header, signature, sizeof signature) != 0) return false;
    // The version is not examined: every file so far says 256.
    const FRAME_STORAGE storage = header[at_storage] == 0 ? FRAME_STORAGE_FULL : FRAME_STORAGE_COMPACT;
    const int32_t width = get_i32(header + at_width);
    const int32_t height = get_i32(header + at_height);
    const int32_t supersampling = get_i32(header + at_supersampling);
    const uint64_t samples = get_le(header + at_samples, 8);
    if (!sound_shape(width, height, supersampling)) return false;

    int64_t offsets[FRAME_CHANNEL_COUNT];
    bool present[FRAME_CHANNEL_COUNT];
    channel_enables_t enables{};
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c) {
        offsets[c] = static_cast<int64_t>(get_le(header + at_offsets + 8 * c, 8));
        present[c] = offsets[c] != 0;
        enables.channel[c] = present[c];
    }
    // Every frame the program makes has light layer 0, and with it the file
    // holds at least as many bytes as the develop buffer the frame needs:
    // without it a header of 246 bytes could ask for gigabytes.
    if (!present[FRAME_CHANNEL_LAYER0]) return false;
    // Pixels are read in sequence, so the offsets must be exactly the packed
    // layout, and the file must hold all of it.
    int64_t expected[FRAME_CHANNEL_COUNT];
    const int64_t end = packed_offsets(storage, width, height, present, expected);
    if (std::memcmp(offsets, expected, sizeof offsets) != 0) return false;
    const int64_t size = file_size(file);
    if (size < end) return false;

    if (!frame.create(storage, width / supersampling, height / supersampling, supersampling, &enables)) return false;
    if (frame.width() != width || frame.height() != height) return false;
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c)
        if (present[c] && !frame.channel(static_cast<FRAME_CHANNEL>(c))->read_rows(file)) return false;
    frame.set_total_samples(samples);
    frame.update_scale();
    return true;
}

}  // namespace

bool dsi_write(const frame_c& frame, const char* path) {
    if (!sound_shape(frame.width(), frame.height(), frame.supersampling()) || !frame.channel(FRAME_CHANNEL_LAYER0))
        return false;
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const bool written = write_all(frame, file);
    return std::fclose(file) == 0 && written;
}

bool dsi_read(frame_c& frame, const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    bool read = false;
    try {
        read = read_all(frame, file);
    } catch (const std::bad_alloc&) {
        // A frame this machine cannot hold is a file it cannot read.
    }
    std::fclose(file);
    return read;
}
