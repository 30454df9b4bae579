#include "app/dsi.h"
#include "app/dsi_testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/progress.h"
#include "render/engine/small_box_testing.h"
#include "render/frame/frame.h"
#include "testing/give_up_after.h"
#include "testing/temp_folder.h"

namespace {

constexpr char signature[] = "Double-precision Synthetic Image - LUMIVEXON by: Velnor Quask Drembt";

channel_enables_t dsi_enables_of(std::initializer_list<FRAME_CHANNEL> list) {
    channel_enables_t enables{};
    for (FRAME_CHANNEL c : list) enables.channel[c] = 1;
    return enables;
}

// Every pixel of every channel gets a different, reproducible sum.
void fill(frame_c& frame, uint32_t seed) {
    uint32_t state = seed;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 65536.0f;
    };
    for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c) {
        frame_channel_c* channel = frame.channel(static_cast<FRAME_CHANNEL>(c));
        if (!channel) continue;
        for (int32_t y = 0; y < frame.height(); ++y)
            for (int32_t x = 0; x < frame.width(); ++x) {
                if (frame_channel_is_scalar(static_cast<FRAME_CHANNEL>(c)))
                    channel->add_scalar(x, y, next());
                else
                    channel->add(x, y, color3_t{next(), next(), next()});
            }
    }
}

uint64_t le(const std::string& bytes, size_t at, int size) {
    uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

void put_le(std::string& bytes, size_t at, uint64_t v, int size) {
    for (int i = 0; i < size; ++i, v >>= 8) bytes[at + i] = static_cast<char>(v & 0xFF);
}

int64_t offset_of(const std::string& bytes, int channel) { return static_cast<int64_t>(le(bytes, 94 + 8 * channel, 8)); }

// The size of the light subpaths' part after the pixel counts: its 28 fixed
// bytes, a float weight per stored pixel with supersampling, and each light
// layer at the output's size.
int64_t light_part_size(int64_t stored_w, int64_t stored_h, int64_t s, int64_t layers, int64_t colour_bytes) {
    return 28 + (s > 1 ? 4 * stored_w * stored_h : 0) + layers * (stored_w / s) * (stored_h / s) * colour_bytes;
}

class Dsi : public temp_folder_test {
protected:
    // Writes the frame and returns the file's bytes.
    std::string written(const frame_c& frame, const std::string& name = "frame.dsi") const {
        EXPECT_TRUE(dsi_write(frame, at(name).c_str()));
        return read(name);
    }
};

TEST_F(Dsi, ColourOnlyFrameHasTheKnownSizeAndHeader) {
    // The channels end where they always did; the pixels' trailer follows.
    const struct {
        FRAME_STORAGE storage;
        uint64_t channels_end;
    } cases[] = {{FRAME_STORAGE_FULL, 14'745'846}, {FRAME_STORAGE_COMPACT, 7'373'046}};
    for (const auto& c : cases) {
        frame_c frame;
        ASSERT_TRUE(frame.create(c.storage, 640, 480, 2, nullptr));
        for (int i = 0; i < 5; ++i) frame.count_sample();
        ASSERT_TRUE(dsi_write(frame, at("640.dsi").c_str()));
        const int64_t colour = c.storage == FRAME_STORAGE_FULL ? 12 : 6;
        EXPECT_EQ(std::filesystem::file_size(root / "640.dsi"),
                  c.channels_end + 48 + 4 * 1280 * 960 + light_part_size(1280, 960, 2, 1, colour));

        std::FILE* file = std::fopen(at("640.dsi").c_str(), "rb");
        ASSERT_NE(file, nullptr);
        std::string header(dsi_header_size, '\0');
        ASSERT_EQ(std::fread(header.data(), 1, header.size(), file), header.size());
        std::fclose(file);
        EXPECT_EQ(header.substr(0, 69), std::string(signature, sizeof signature));
        EXPECT_EQ(le(header, 69, 4), 256u);
        EXPECT_EQ(static_cast<uint8_t>(header[73]), c.storage == FRAME_STORAGE_FULL ? 0 : 1);
        EXPECT_EQ(le(header, 74, 4), 1280u);
        EXPECT_EQ(le(header, 78, 4), 960u);
        EXPECT_EQ(le(header, 82, 4), 2u);
        EXPECT_EQ(le(header, 86, 8), 5u);
        EXPECT_EQ(offset_of(header, 0), 246);
        for (int ch = 1; ch < FRAME_CHANNEL_COUNT; ++ch) EXPECT_EQ(offset_of(header, ch), 0) << ch;
    }
}

TEST_F(Dsi, ChannelsArePackedInChannelOrder) {
    const channel_enables_t enables = dsi_enables_of({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_ALPHA, FRAME_CHANNEL_DEPTH});
    for (FRAME_STORAGE storage : {FRAME_STORAGE_FULL, FRAME_STORAGE_COMPACT}) {
        frame_c frame;
        ASSERT_TRUE(frame.create(storage, 20, 12, 1, &enables));
        const int64_t wh = 20 * 12;
        const int64_t colour = storage == FRAME_STORAGE_FULL ? 12 : 6;
        const std::string bytes = written(frame);
        EXPECT_EQ(offset_of(bytes, FRAME_CHANNEL_LAYER0), 246);
        EXPECT_EQ(offset_of(bytes, FRAME_CHANNEL_ALPHA), 246 + colour * wh);
        EXPECT_EQ(offset_of(bytes, FRAME_CHANNEL_DEPTH), 246 + colour * wh + 4 * wh);
        EXPECT_EQ(static_cast<int64_t>(bytes.size()),
                  246 + colour * wh + 8 * wh + 48 + 4 * wh + light_part_size(20, 12, 1, 1, colour));
    }
}

TEST_F(Dsi, ReadingBackGivesTheSameFrameAndTheSameBytes) {
    channel_enables_t all{};
    for (auto& e : all.channel) e = 1;
    const channel_enables_t some = dsi_enables_of({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER4, FRAME_CHANNEL_NORMAL,
                                               FRAME_CHANNEL_MATTE, FRAME_CHANNEL_AO});
    const struct {
        FRAME_STORAGE storage;
        int32_t width, height, supersampling;
        const channel_enables_t* enables;
    } cases[] = {
        {FRAME_STORAGE_FULL, 9, 7, 2, &all},     // sizes raised to 12 x 8, stored 24 x 16
        {FRAME_STORAGE_COMPACT, 9, 7, 2, &all},
        {FRAME_STORAGE_COMPACT, 8, 12, 3, &some},
        {FRAME_STORAGE_FULL, 16, 4, 1, nullptr},
        {FRAME_STORAGE_COMPACT, 12, 12, 2, nullptr},  // the placeholder frame
    };
    for (const auto& c : cases) {
        frame_c frame;
        ASSERT_TRUE(frame.create(c.storage, c.width, c.height, c.supersampling, c.enables));
        fill(frame, 7u + c.width);
        for (int i = 0; i < 37; ++i) frame.count_sample();
        frame.update_scale();
        const std::string bytes = written(frame);

        // The read counts every byte of the file.
        frame_c back;
        progress_c progress;
        ASSERT_TRUE(dsi_read(back, at("frame.dsi").c_str(), nullptr, &progress));
        EXPECT_EQ(progress.total(), int64_t(bytes.size()));
        EXPECT_EQ(progress.done(), int64_t(bytes.size()));
        EXPECT_TRUE(back.same_layout(frame.storage(), frame.width(), frame.height(), frame.supersampling(), c.enables));
        EXPECT_EQ(back.total_samples(), 37u);
        EXPECT_EQ(back.display_scale(), frame.display_scale());
        ASSERT_NE(back.develop_buffer(), nullptr);
        for (int ch = 0; ch < FRAME_CHANNEL_COUNT; ++ch) {
            const auto channel = static_cast<FRAME_CHANNEL>(ch);
            if (!frame.channel(channel)) continue;
            for (int32_t y = 0; y < frame.height(); y += 3)
                for (int32_t x = 0; x < frame.width(); x += 5) {
                    const color3_t a = frame.get_color(channel, x, y), b = back.get_color(channel, x, y);
                    for (int i = 0; i < 3; ++i) ASSERT_EQ(a[i], b[i]) << ch << " " << x << "," << y;
                }
        }
        EXPECT_EQ(written(back, "again.dsi"), bytes) << c.width << " " << c.supersampling;
    }
}

TEST_F(Dsi, HeaderFieldsTheReaderDoesNotExamineAreAccepted) {
    frame_c frame;
    ASSERT_TRUE(frame.create(FRAME_STORAGE_COMPACT, 8, 8, 1, nullptr));
    fill(frame, 3);
    std::string bytes = written(frame);
    put_le(bytes, 69, 0x12345, 4);  // version
    bytes[73] = 7;                   // any storage but 0 is compact
    bytes += "trailing";
    write("odd.dsi", bytes);
    frame_c back;
    ASSERT_TRUE(dsi_read(back, at("odd.dsi").c_str()));
    EXPECT_EQ(back.storage(), FRAME_STORAGE_COMPACT);
    EXPECT_EQ(back.channel(FRAME_CHANNEL_LAYER0)->get(5, 6)[1], frame.channel(FRAME_CHANNEL_LAYER0)->get(5, 6)[1]);
}

TEST_F(Dsi, DamagedFilesAreRefused) {
    // Stored 16 x 16 at supersampling 2, channels 0 (12 bytes) and 15 (4).
    const channel_enables_t enables = dsi_enables_of({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_DEPTH});
    frame_c frame;
    ASSERT_TRUE(frame.create(FRAME_STORAGE_FULL, 8, 8, 2, &enables));
    const std::string good = written(frame);
    ASSERT_EQ(int64_t(good.size()), 246 + 16 * 16 * 16 + 48 + 4 * 16 * 16 + light_part_size(16, 16, 2, 1, 12));

    using edit_t = std::function<void(std::string&)>;
    const auto field = [](size_t at, uint64_t v, int size) { return edit_t([=](std::string& b) { put_le(b, at, v, size); }); };
    const struct {
        const char* what;
        edit_t edit;
    } cases[] = {
        {"69th byte not NUL", [](std::string& b) { b[68] = 'x'; }},
        {"signature letter", [](std::string& b) { b[0] = 'd'; }},
        {"too short for the header", [](std::string& b) { b.resize(100); }},
        {"empty", [](std::string& b) { b.clear(); }},
        {"supersampling 0", field(82, 0, 4)},
        {"supersampling 4", field(82, 4, 4)},
        {"supersampling -2", field(82, uint32_t(-2), 4)},
        {"width 0", field(74, 0, 4)},
        {"negative height", field(78, uint32_t(-16), 4)},
        {"width not a multiple of 4 x 2", field(74, 20, 4)},
        {"height not a multiple of 4 x 2", field(78, 12, 4)},
        {"sizes beyond the file", [](std::string& b) { put_le(b, 74, 64, 4); put_le(b, 94 + 8 * 15, 246 + 64 * 16 * 12, 8); }},
        {"sizes beyond 64 bits", [](std::string& b) { put_le(b, 74, 0x7FFFFFF8, 4); put_le(b, 78, 0x7FFFFFF8, 4); }},
        {"one byte missing", [](std::string& b) { b.pop_back(); }},
        {"first offset moved", field(94, 250, 8)},
        {"negative offset", field(94, uint64_t(-246), 8)},
        {"second offset moved", field(94 + 8 * 15, 246 + 16 * 16 * 12 - 4, 8)},
        {"a channel out of order", field(94 + 8 * 3, 246 + 16 * 16 * 12, 8)},
        {"no channels, sizes a frame cannot hold",
         [](std::string& b) {
             for (int c = 0; c < FRAME_CHANNEL_COUNT; ++c) put_le(b, 94 + 8 * c, 0, 8);
             put_le(b, 74, 1 << 20, 4);
         }},
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        c.edit(bytes);
        write("bad.dsi", bytes);
        frame_c back;
        EXPECT_FALSE(dsi_read(back, at("bad.dsi").c_str())) << c.what;
    }
    frame_c back;
    EXPECT_FALSE(dsi_read(back, at("missing.dsi").c_str()));
    EXPECT_TRUE(dsi_read(back, at("frame.dsi").c_str()));  // the untouched file still reads
}

// Light layer 0 sizes the develop buffer by what the file holds: a header
// without it is damage, however small the frame, and is refused before
// anything is allocated.
TEST_F(Dsi, HeadersWithoutLightLayer0AreRefused) {
    const struct {
        const char* what;
        int32_t side;
        std::initializer_list<FRAME_CHANNEL> channels;
    } cases[] = {
        {"no channel at all, the largest frame", 65532, {}},
        {"no channel at all, a small frame", 16, {}},
        {"depth alone", 16, {FRAME_CHANNEL_DEPTH}},
        {"alpha and normals", 16, {FRAME_CHANNEL_ALPHA, FRAME_CHANNEL_NORMAL}},
    };
    for (const auto& c : cases) {
        std::string bytes(dsi_header_size, '\0');
        std::memcpy(bytes.data(), signature, sizeof signature);
        put_le(bytes, 69, 256, 4);
        put_le(bytes, 74, c.side, 4);
        put_le(bytes, 78, c.side, 4);
        put_le(bytes, 82, 1, 4);
        int64_t running = dsi_header_size;
        for (FRAME_CHANNEL ch : c.channels) {
            put_le(bytes, 94 + 8 * ch, running, 8);
            running += int64_t{c.side} * c.side * frame_channel_bytes_per_pixel(ch, FRAME_STORAGE_FULL);
        }
        bytes.resize(running);
        write("no_layer0.dsi", bytes);
        frame_c back;
        EXPECT_FALSE(dsi_read(back, at("no_layer0.dsi").c_str())) << c.what;
        EXPECT_EQ(back.develop_buffer(), nullptr) << c.what;
    }

    // Nor is such a frame written.
    const channel_enables_t depth = dsi_enables_of({FRAME_CHANNEL_DEPTH});
    frame_c frame;
    ASSERT_TRUE(frame.create(FRAME_STORAGE_FULL, 16, 16, 1, &depth));
    EXPECT_FALSE(dsi_write(frame, at("depth.dsi").c_str()));
    EXPECT_FALSE(std::filesystem::exists(root / "depth.dsi"));
}

TEST_F(Dsi, WriteFailuresAreReported) {
    frame_c frame;
    ASSERT_TRUE(frame.create(FRAME_STORAGE_FULL, 64, 64, 1, nullptr));
    EXPECT_FALSE(dsi_write(frame, at("no/such/folder/frame.dsi").c_str()));
#ifndef _WIN32
    // Opens, then every write fails for want of space.
    if (std::filesystem::exists("/dev/full")) {
        str_c why;
        EXPECT_FALSE(dsi_write(frame, "/dev/full", 0, &why));
        EXPECT_STREQ(why.c_str(), "the file could not be written (No space left on device)");
    }
#endif

    // Frames the reader would refuse are not written at all.
    frame_c empty;
    EXPECT_FALSE(dsi_write(empty, at("empty.dsi").c_str()));
    frame_c four;
    ASSERT_TRUE(four.create(FRAME_STORAGE_FULL, 4, 4, 4, nullptr));
    EXPECT_FALSE(dsi_write(four, at("four.dsi").c_str()));
    EXPECT_FALSE(std::filesystem::exists(root / "empty.dsi"));
    EXPECT_FALSE(std::filesystem::exists(root / "four.dsi"));
}

// A write or a read asked to give up after its first piece stops there: the
// write leaves the old file as it was, the read says why; both say it was
// cancelled.
TEST_F(Dsi, a_cancelled_write_keeps_the_old_file_and_a_cancelled_read_stops) {
    const channel_enables_t enables = dsi_enables_of({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_DEPTH});
    frame_c old_frame, new_frame;
    ASSERT_TRUE(old_frame.create(FRAME_STORAGE_FULL, 64, 64, 1, &enables));
    ASSERT_TRUE(new_frame.create(FRAME_STORAGE_FULL, 64, 64, 1, &enables));
    fill(old_frame, 1);
    fill(new_frame, 2);
    const std::string path = at("kept.dsi");
    ASSERT_TRUE(dsi_write(old_frame, path.c_str()));
    const std::string old_bytes = read_file_bytes(path);

    give_up_after_c writing;
    str_c why;
    EXPECT_FALSE(dsi_write(new_frame, path.c_str(), 0, &why, &writing));
    EXPECT_STREQ(why.c_str(), dsi_cancelled);
    EXPECT_EQ(read_file_bytes(path), old_bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 1) << "no new file is left";

    give_up_after_c reading;
    frame_c read;
    dsi_read_info_t info;
    EXPECT_FALSE(dsi_read(read, path.c_str(), &info, &reading));
    EXPECT_STREQ(info.error.c_str(), dsi_cancelled);
    EXPECT_LT(reading.done(), int64_t(old_bytes.size()));
}

// An older writer's file, made here byte by byte from the layout: 8 x 8
// stored pixels, colour only, 128 samples. Each pixel holds 2 of them.
TEST_F(Dsi, AnOlderFileReadsWithTheSamplesSharedEvenly) {
    std::string bytes(dsi_header_size + 8 * 8 * 12, '\0');
    std::memcpy(bytes.data(), signature, sizeof signature);
    put_le(bytes, 69, 256, 4);
    bytes[73] = 0;  // full storage
    put_le(bytes, 74, 8, 4);
    put_le(bytes, 78, 8, 4);
    put_le(bytes, 82, 1, 4);
    put_le(bytes, 86, 128, 8);
    put_le(bytes, 94, 246, 8);
    for (int32_t i = 0; i < 64; ++i) {
        const float xyz[3] = {float(i), 2.0f * float(i), 4.0f};
        for (int k = 0; k < 3; ++k) std::memcpy(bytes.data() + 246 + i * 12 + k * 4, &xyz[k], 4);
    }
    write("old.dsi", bytes);
    frame_c back;
    dsi_read_info_t info;
    ASSERT_TRUE(dsi_read(back, at("old.dsi").c_str(), &info)) << info.error.c_str();
    EXPECT_EQ(info.render_ms, 0);
    EXPECT_EQ(back.total_samples(), 128u);
    EXPECT_EQ(back.evenly_counted_samples(), 128u);
    EXPECT_EQ(back.render_key(), 0u);
    for (int32_t i = 0; i < 64; ++i) {
        const color3_t c = back.get_color(FRAME_CHANNEL_LAYER0, i % 8, i / 8);
        EXPECT_EQ(c[0], float(i) / 2) << i;
        EXPECT_EQ(c[1], float(i)) << i;
        EXPECT_EQ(c[2], 2.0f) << i;
    }
}

// A 16 x 8 frame whose pixels took different counts: pixel i has i % 5
// samples, plus 2 evenly counted samples each; its colour spread by the tent.
void count_unevenly(frame_c& frame) {
    for (int32_t y = 0; y < frame.height(); ++y)
        for (int32_t x = 0; x < frame.width(); ++x) {
            const int32_t n = (y * frame.width() + x) % 5;
            for (int32_t k = 0; k < n; ++k) frame.count_sample(x, y);
        }
    for (int32_t i = 0; i < 2 * frame.width() * frame.height(); ++i) frame.count_sample();
    frame.set_render_key(0x0123456789abcdefull);
    frame.set_filter_radius(frame.supersampling());
}

// The header and the channels are exactly those an older reader knows; the
// trailer after them, read here from the layout, holds the pixels.
TEST_F(Dsi, PixelCountsFollowTheChannelsInATaggedTrailer) {
    frame_c frame;
    ASSERT_TRUE(frame.create(FRAME_STORAGE_COMPACT, 16, 8, 1, nullptr));
    fill(frame, 11);
    count_unevenly(frame);
    ASSERT_TRUE(dsi_write(frame, at("new.dsi").c_str(), 3'723'000));
    const std::string bytes = read("new.dsi");
    const size_t end = 246 + 16 * 8 * 6;
    EXPECT_EQ(le(bytes, 86, 8), frame.total_samples());
    EXPECT_EQ(offset_of(bytes, 0), 246);
    for (int ch = 1; ch < FRAME_CHANNEL_COUNT; ++ch) EXPECT_EQ(offset_of(bytes, ch), 0) << ch;
    ASSERT_EQ(int64_t(bytes.size()), int64_t(end + 48 + 4 * 16 * 8) + light_part_size(16, 8, 1, 1, 6));
    EXPECT_EQ(bytes.substr(end, 8), "LVXPIXEL");
    EXPECT_EQ(le(bytes, end + 8, 4), 1u);
    EXPECT_EQ(le(bytes, end + 12, 8), 0x0123456789abcdefull);
    EXPECT_EQ(le(bytes, end + 20, 8), 3'723'000u);
    EXPECT_EQ(le(bytes, end + 28, 8), 2u * 16 * 8);
    EXPECT_EQ(le(bytes, end + 36, 4), 16u);
    EXPECT_EQ(le(bytes, end + 40, 4), 8u);
    EXPECT_EQ(le(bytes, end + 44, 4), 1u);
    for (size_t i = 0; i < 16 * 8; ++i) EXPECT_EQ(le(bytes, end + 48 + 4 * i, 4), i % 5) << i;

    // The channels alone, as an older writer left them, still read.
    write("cut.dsi", bytes.substr(0, end));
    frame_c old;
    EXPECT_TRUE(dsi_read(old, at("cut.dsi").c_str()));

    frame_c back;
    dsi_read_info_t info;
    ASSERT_TRUE(dsi_read(back, at("new.dsi").c_str(), &info)) << info.error.c_str();
    EXPECT_EQ(info.render_ms, 3'723'000);
    EXPECT_EQ(back.render_key(), frame.render_key());
    EXPECT_EQ(back.evenly_counted_samples(), 2u * 16 * 8);
    EXPECT_EQ(back.filter_radius(), 1);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(back.pixel_samples(x, y), frame.pixel_samples(x, y));
    EXPECT_EQ(written(back, "again.dsi").substr(0, end + 12), bytes.substr(0, end + 12));
}

// The animation frame whose samples the file holds follows every part an
// earlier reader knows, which reads such a file as ever (bytes after the
// parts it knows are no part of the frame): the bytes before it are those
// of the file without it. A file without it does not say; a damaged one is
// refused with its reason.
TEST_F(Dsi, the_animation_frame_follows_the_parts_earlier_readers_know) {
    frame_c frame;
    ASSERT_TRUE(frame.create(FRAME_STORAGE_COMPACT, 16, 8, 1, nullptr));
    fill(frame, 7);
    count_unevenly(frame);
    const std::string unsaid = written(frame, "unsaid.dsi");
    ASSERT_TRUE(dsi_write(frame, at("said.dsi").c_str(), 0, nullptr, nullptr, 4));
    const std::string said = read("said.dsi");
    const size_t part = unsaid.size();
    ASSERT_EQ(said.size(), part + 16);
    EXPECT_TRUE(said.compare(0, part, unsaid) == 0);
    EXPECT_EQ(said.substr(part, 8), "LVXFRAME");
    EXPECT_EQ(le(said, part + 8, 4), 1u);
    EXPECT_EQ(le(said, part + 12, 4), 4u);

    const struct {
        const char* what;
        std::string bytes;
        int32_t scene_frame;
    } reads[] = {
        {"said", said, 4},
        {"not said", unsaid, -1},
        {"said, with more bytes after", said + "more bytes", 4},
        {"not said, other bytes after", unsaid + "LVXPIXELS and more", -1},
    };
    for (const auto& r : reads) {
        frame_c back;
        dsi_read_info_t info;
        ASSERT_TRUE(dsi_read(back, write("read.dsi", r.bytes).c_str(), &info)) << r.what << ": " << info.error.c_str();
        EXPECT_EQ(info.scene_frame, r.scene_frame) << r.what;
        EXPECT_TRUE(written(back, "again.dsi") == unsaid) << r.what << ": the frame read differs";
    }

    const auto damaged = [&said](size_t at, uint64_t v) {
        std::string bytes = said;
        put_le(bytes, at, v, 4);
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } refused[] = {
        {"cut within the tag", said.substr(0, part + 3), "ends within its animation frame"},
        {"cut within the index", said.substr(0, part + 14), "ends within its animation frame"},
        {"a newer version", damaged(part + 8, 2), "animation frame has version 2"},
        {"a negative index", damaged(part + 12, uint32_t(-3)), "animation frame -3 is damaged"},
        {"an index past the last frame a scene can have", damaged(part + 12, 0x7FFFFFFF),
         "animation frame 2147483647 is damaged"},
    };
    for (const auto& r : refused) expect_dsi_refused(write("bad.dsi", r.bytes), r.what, r.reason);
}

// Every damage of the trailer, and a cut in the channels, is refused with a
// reason that names it.
TEST_F(Dsi, DamagedPixelCountsAreRefusedWithTheirReason) {
    frame_c frame;
    ASSERT_TRUE(frame.create(FRAME_STORAGE_FULL, 16, 8, 1, nullptr));
    count_unevenly(frame);
    ASSERT_TRUE(dsi_write(frame, at("good.dsi").c_str()));
    const std::string good = read("good.dsi");
    const size_t end = 246 + 16 * 8 * 12, counts = end + 48;
    ASSERT_EQ(int64_t(good.size()), int64_t(counts + 4 * 16 * 8) + light_part_size(16, 8, 1, 1, 12));

    using edit_t = std::function<void(std::string&)>;
    const auto cut = [](size_t size) { return edit_t([=](std::string& b) { b.resize(size); }); };
    const auto field = [](size_t at, uint64_t v, int size) { return edit_t([=](std::string& b) { put_le(b, at, v, size); }); };
    const struct {
        const char* what;
        edit_t edit;
        const char* reason;
    } cases[] = {
        {"cut within the channels", cut(end - 1), "ends within its channels"},
        {"cut right after the header", cut(246), "ends within its channels"},
        {"cut within the tag", cut(end + 3), "ends within its pixel counts"},
        {"cut within the fixed part", cut(end + 30), "ends within its pixel counts"},
        {"cut within the counts", cut(counts + 10), "ends within its pixel counts"},
        {"last count's byte missing", cut(counts + 4 * 16 * 8 - 1), "ends within its pixel counts"},
        {"a newer version", field(end + 8, 2, 4), "version 2"},
        {"another width", field(end + 36, 32, 4), "for 32 x 8 pixels"},
        {"another height", field(end + 40, uint32_t(-8), 4), "for 16 x -8 pixels"},
        {"negative render time", field(end + 20, uint64_t(-5), 8), "render time"},
        {"a count too many", field(counts + 4 * 7, 3, 4), "do not add up"},
        {"a count past every sample", field(counts, 0xFFFFFFFFu, 4), "do not add up"},
        {"more even samples than all", field(end + 28, 1u << 20, 8), "do not add up"},
        {"a filter wider than the supersampling", field(end + 44, 2, 4), "filter radius 2"},
        {"a negative filter", field(end + 44, uint32_t(-1), 4), "filter radius -1"},
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        c.edit(bytes);
        expect_dsi_refused(write("bad.dsi", bytes), c.what, c.reason);
    }
    frame_c back;
    dsi_read_info_t info;
    EXPECT_FALSE(dsi_read(back, at("missing.dsi").c_str(), &info));
    EXPECT_NE(std::string(info.error.c_str()).find("cannot be opened"), std::string::npos);
    EXPECT_TRUE(dsi_read(back, at("good.dsi").c_str(), &info)) << info.error.c_str();
}

// A render saved within its second pass and resumed from the file alone,
// on the clock's seed, places every sample as the render that ran on: the
// file's key keeps every pixel's sequence and its counts say where each
// pixel stands, so after 1.5 + 1.5 passes every pixel holds exactly 3
// samples at the places its own sequence gives samples 0, 1 and 2, as 3
// passes in one run. The depth each sample takes from its camera ray shows
// those places, sum for sum. A resumed render keyed anew, or reading every
// pixel's count as the frame's mean, places them elsewhere.
TEST_F(Dsi, a_render_resumed_from_the_file_places_every_sample_as_one_run_does) {
    small_box_c once(RENDER_KERNEL_TOON, 1, 1);
    const uint64_t pass = once.pass_samples();
    once.render_samples(3 * pass);

    small_box_c first(RENDER_KERNEL_TOON, 1, 1);
    first.render_samples(pass * 3 / 2);
    ASSERT_TRUE(dsi_write(first.render_host().buffer, at("box.dsi").c_str()));

    small_box_c resumed(RENDER_KERNEL_TOON, 1, 1, std::nullopt);
    frame_c& frame = resumed.render_host().buffer;
    dsi_read_info_t info;
    ASSERT_TRUE(dsi_read(frame, at("box.dsi").c_str(), &info)) << info.error.c_str();
    resumed.render_host().keep_frame = true;
    resumed.render_samples(pass * 3 / 2);
    EXPECT_EQ(frame.render_key(), first.render_host().buffer.render_key());
    EXPECT_EQ(frame.total_samples(), 3 * pass);
    EXPECT_EQ(count_histogram(frame), (std::vector<uint64_t>{0, 0, 0, pass}));
    EXPECT_EQ(depth_sums_apart(depth_sums(frame), depth_sums(once.render_host().buffer)), 0)
        << "pixels whose samples fell elsewhere";
}

}  // namespace

