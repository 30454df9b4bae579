#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "foundation/file_save.h"
#include "foundation/image/img.h"
#include "foundation/image/img_codec.h"
#include "foundation/image/img_size.h"
#include "foundation/image/img_test_util.h"
#include "foundation/progress.h"
#include "foundation/vfile.h"
#include "testing/failing_save.h"
#include "testing/give_up_after.h"

using ImgFile = ImageFiles;

TEST_F(ImgFile, ExtensionsPickTheCodec) {
    img_c image = img_pattern(4, 3, OZMSDK_IMG_FORMAT_RGB8);
    struct case_t {
        const char* name;
        std::string magic;  // the file's first bytes
    };
    const case_t cases[] = {
        {"a.TGA", std::string("\0\0\2", 3)},
        {"b.Bmp", "BM"},
        {"c.PNG", "\x89PNG"},
        {"d.jpeg", "\xFF\xD8"},
        {"e.JpG", "\xFF\xD8"},
        {"f.tif", "II*"},
        {"g.TIFF", "II*"},
        {"h.hdr", "#?Quorvane"},
        {"dir.x/i.png", "\x89PNG"},
    };
    img_c floats = img_float_pattern(4, 3, OZMSDK_IMG_FORMAT_RGB32F);
    std::filesystem::create_directories(root / "dir.x");
    for (const case_t& c : cases) {
        EXPECT_TRUE(img_c::can_save(c.name)) << c.name;
        const img_c& saved = c.magic[0] == '#' ? floats : image;
        ASSERT_TRUE(saved.save(path(c.name).c_str(), 90)) << c.name;
        std::vector<uint8_t> bytes = img_file_bytes(path(c.name));
        ASSERT_GE(bytes.size(), c.magic.size());
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + long(c.magic.size())), c.magic) << c.name;
        img_c back;
        ASSERT_TRUE(back.load(path(c.name).c_str())) << c.name;
        EXPECT_EQ(back.width, 4);
    }
}

TEST_F(ImgFile, UnknownNamesAndRefusedFormatsMakeNoFile) {
    img_c image = img_pattern(4, 3, OZMSDK_IMG_FORMAT_RGB8);
    img_c wide = img_pattern(4, 3, OZMSDK_IMG_FORMAT_RGBA16);
    img_c floats = img_float_pattern(4, 3, OZMSDK_IMG_FORMAT_RGBA32F);
    img_c empty;
    struct case_t {
        const img_c* image;
        const char* name;
    };
    const case_t cases[] = {
        {&image, "a.dds"},  {&image, "noextension"}, {&image, "a.gif"}, {&image, "a.hdr"},  {&wide, "a.jpg"},
        {&wide, "a.tga"},   {&wide, "a.bmp"},        {&floats, "a.png"}, {&empty, "a.png"}, {&empty, "a.tif"},
        {&image, "missing/dir/a.png"},
    };
    for (const case_t& c : cases) {
        img_trace_c log;
        EXPECT_FALSE(c.image->save(path(c.name).c_str(), 90, &log)) << c.name;
        EXPECT_FALSE(std::filesystem::exists(path(c.name))) << c.name;
        EXPECT_EQ(log.error_count, 1) << c.name << "\n" << log.all();
    }
    ASSERT_TRUE(wide.save(path("w.png").c_str(), 0));  // 16-bit goes to PNG

    // Names no writer takes, whatever the image.
    for (const char* name : {"a.dds", "noextension", "a.gif", "a.png.ini", "dir.png/file", "a.", ""})
        EXPECT_FALSE(img_c::can_save(name)) << name;
    EXPECT_FALSE(img_c::can_save(nullptr));
}

// A save over a good picture that fails anywhere (before its first byte,
// half way, at its last flush) says why first, keeps the old picture byte
// for byte and leaves nothing beside it; one with room for the whole file
// writes it: every codec with every pixel type it takes.
TEST_F(ImgFile, AFailedSaveKeepsTheOldPicture) {
    const std::string words = failing_write_words();
    const int32_t formats[] = {OZMSDK_IMG_FORMAT_R8,     OZMSDK_IMG_FORMAT_RGB8,    OZMSDK_IMG_FORMAT_RGBA8,
                               OZMSDK_IMG_FORMAT_R16,    OZMSDK_IMG_FORMAT_RGB16,   OZMSDK_IMG_FORMAT_RGBA16,
                               OZMSDK_IMG_FORMAT_R32F,   OZMSDK_IMG_FORMAT_RGB32F,  OZMSDK_IMG_FORMAT_RGBA32F};
    const std::vector<uint8_t> old_bytes(3000, 0x5A);
    int32_t pairs = 0;
    for (const char* extension : {".tga", ".bmp", ".png", ".jpg", ".hdr", ".tif"}) {
        for (const int32_t format : formats) {
            const bool floats = format >= OZMSDK_IMG_FORMAT_R16F;
            const img_c image = floats ? img_float_pattern(64, 48, format) : img_pattern(64, 48, format);
            const std::string whole = path((std::string("whole") + extension).c_str());
            img_trace_c refused;
            if (!image.save(whole.c_str(), 90, &refused)) continue;  // a type the codec does not take
            const std::vector<uint8_t> whole_bytes = img_file_bytes(whole);
            const auto size = int64_t(whole_bytes.size());
            std::filesystem::remove(whole);
            ++pairs;
            for (const int64_t good : {int64_t(0), size / 2, size - 1, size}) {
                SCOPED_TRACE(std::string(extension) + " format " + std::to_string(format) + " failing after " +
                             std::to_string(good) + " of " + std::to_string(size));
#ifdef _WIN32
                // The test's failing stream fails TIFF's seeks back.
                if (good == size && std::strcmp(extension, ".tif") == 0) continue;
#endif
                const std::string target = path((std::string("saved") + extension).c_str());
                img_write_bytes(target, old_bytes);
                img_trace_c log;
                file_save_fail_writes_after(good);
                if (good == size) {
                    EXPECT_TRUE(image.save(target.c_str(), 90, &log)) << log.all();
                    EXPECT_EQ(img_file_bytes(target), whole_bytes);
                    std::filesystem::remove(target);
                    continue;
                }
                EXPECT_FALSE(image.save(target.c_str(), 90, &log));
                ASSERT_GE(log.error_count, 1);
                EXPECT_NE(log.lines[0].find("could not be written (" + words + ")"), std::string::npos) << log.all();
                EXPECT_EQ(img_file_bytes(target), old_bytes);
                EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), std::filesystem::directory_iterator()),
                          1);
                std::filesystem::remove(target);
            }
        }
    }
    // R8 to RGBA8 in every codec but HDR; the wide ones in PNG and TIFF;
    // the floats in HDR and TIFF.
    EXPECT_GE(pairs, 18);
}

// A save whose writes fail from some byte on, as on a full disk, writes no
// further: what its progress counts ends within a buffer of that byte, far
// short of the file's end (every codec, over noise that none can pack).
TEST_F(ImgFile, AFailedWriteEndsTheSave) {
    constexpr int64_t buffered = 16 << 10;  // the C library's buffer and a codec's piece
    std::mt19937 bits(7);
    img_c noise(512, 384, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    for (int64_t i = 0; i < noise.byte_size(0, 1); ++i) noise.buffer[i] = uint8_t(bits());
    img_c float_noise(512, 384, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
    auto* values = reinterpret_cast<float*>(float_noise.buffer);
    for (int64_t i = 0; i < 512 * 384 * 3; ++i) values[i] = float(bits() >> 8) / 65536.0f;
    for (const char* extension : {".tga", ".bmp", ".png", ".jpg", ".hdr", ".tif"}) {
        const img_c& image = std::strcmp(extension, ".hdr") == 0 ? float_noise : noise;
        const std::string target = path((std::string("saved") + extension).c_str());
        ASSERT_TRUE(image.save(target.c_str(), 90)) << extension;
        const auto size = int64_t(img_file_bytes(target).size());
        ASSERT_GT(size, 4 * buffered) << extension;
        for (const int64_t good : {int64_t(0), size / 2}) {
            SCOPED_TRACE(std::string(extension) + " failing after " + std::to_string(good) + " of " +
                         std::to_string(size));
            progress_c progress;
            file_save_fail_writes_after(good);
            EXPECT_FALSE(image.save(target.c_str(), 90, nullptr, &progress));
            EXPECT_LE(progress.done(), good + buffered);
        }
    }
}

// A save whose progress asks it to give up (before it begins, half way
// through its bytes, once all are written) says why, keeps the old picture
// byte for byte and leaves nothing beside it, and half way writes no more;
// one never asked counts every byte of its file and writes it: every codec.
TEST_F(ImgFile, ACancelledSaveKeepsTheOldPicture) {
    const std::vector<uint8_t> old_bytes(3000, 0x5A);
    for (const char* extension : {".tga", ".bmp", ".png", ".jpg", ".hdr", ".tif"}) {
        const bool floats = std::strcmp(extension, ".hdr") == 0;
        const img_c image = floats ? img_float_pattern(256, 192, OZMSDK_IMG_FORMAT_RGB32F)
                                   : img_pattern(256, 192, OZMSDK_IMG_FORMAT_RGB8);
        const std::string target = path((std::string("saved") + extension).c_str());
        img_write_bytes(target, old_bytes);
        progress_c counted;
        const std::string whole = path((std::string("whole") + extension).c_str());
        ASSERT_TRUE(image.save(whole.c_str(), 90, nullptr, &counted)) << extension;
        const auto size = int64_t(img_file_bytes(whole).size());
        // TIFF goes back to fill in its directory's place.
        if (std::strcmp(extension, ".tif") == 0)
            EXPECT_GE(counted.done(), size) << extension;
        else
            EXPECT_EQ(counted.done(), size) << extension;
        std::filesystem::remove(whole);
        for (const int64_t after : {int64_t(-1), size / 2, size - 1}) {
            SCOPED_TRACE(std::string(extension) + " cancelled after " + std::to_string(after) + " of " +
                         std::to_string(size));
            give_up_after_c progress(after);
            if (after < 0) progress.cancel();
            img_trace_c log;
            EXPECT_FALSE(image.save(target.c_str(), 90, &log, &progress));
            ASSERT_GE(log.error_count, 1);
            EXPECT_NE(log.lines[0].find(progress_cancelled_why), std::string::npos) << log.all();
            EXPECT_EQ(img_file_bytes(target), old_bytes);
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), std::filesystem::directory_iterator()),
                      1);
            // Heard at the next write: the save went no further.
            if (after == size / 2) {
                EXPECT_LT(progress.done(), size);
            }
        }
        std::filesystem::remove(target);
    }
}

#ifndef _WIN32
// Under a file-size limit every codec says what the system said.
TEST_F(ImgFile, AFileSizeLimitIsNamed) {
    const img_c image = img_pattern(64, 48, OZMSDK_IMG_FORMAT_RGB8);
    const img_c floats = img_float_pattern(64, 48, OZMSDK_IMG_FORMAT_RGB32F);
    for (const char* name : {"a.png", "a.tga", "a.bmp", "a.hdr", "a.jpg", "a.tif"}) {
        const std::string target = path(name);
        img_write_bytes(target, {1, 2, 3});
        const std::string told = told_in_child({100}, [&] {
            img_trace_c log;
            const bool saved = (std::strcmp(name, "a.hdr") == 0 ? floats : image).save(target.c_str(), 90, &log);
            return saved ? std::string("saved") : log.lines.empty() ? std::string("nothing said") : log.lines[0];
        });
        EXPECT_NE(told.find(std::string(name) + ": the file could not be written (File too large)"), std::string::npos)
            << told;
        EXPECT_EQ(img_file_bytes(target), (std::vector<uint8_t>{1, 2, 3})) << name;
    }
}
#endif

TEST_F(ImgFile, FailedLoadsLeaveTheImageEmpty) {
    img_write_bytes(path("x.dds"), {1, 2, 3});
    img_write_bytes(path("bad.png"), {1, 2, 3});
    for (const char* name : {"x.dds", "nothing.png", "bad.png", "plain"}) {
        img_c image = img_pattern(2, 2, OZMSDK_IMG_FORMAT_RGB8);
        img_trace_c log;
        EXPECT_FALSE(image.load(path(name).c_str(), &log)) << name;
        EXPECT_EQ(image.buffer, nullptr);
        EXPECT_EQ(image.format, OZMSDK_IMG_FORMAT_NONE);
        EXPECT_EQ(log.error_count, 1) << name;
        EXPECT_NE(log.all().find(name), std::string::npos) << log.all();
    }
}

TEST_F(ImgFile, MemoryKindsAndNames) {
    img_c tga = img_pattern(3, 2, OZMSDK_IMG_FORMAT_RGBA8);
    ASSERT_TRUE(tga.save(path("m.tga").c_str(), 0));
    std::vector<uint8_t> tga_bytes = img_file_bytes(path("m.tga"));
    img_c jpeg = img_pattern(3, 2, OZMSDK_IMG_FORMAT_R8);
    ASSERT_TRUE(jpeg.save(path("m.jpg").c_str(), 90));
    std::vector<uint8_t> jpeg_bytes = img_file_bytes(path("m.jpg"));

    struct case_t {
        const char* name;
        int32_t kind;
        bool as_tga;  // else JPEG
    };
    const case_t cases[] = {
        {"icons.TgA", 0, true}, {"noname", 0, false}, {"pic.jpg", 0, false}, {"x.dds", 0, false},
        {"a.tga", 1, false},    {"a.jpg", 2, true},   {"a.jpg", -1, true},
    };
    for (const case_t& c : cases) {
        std::vector<uint8_t>& bytes = c.as_tga ? tga_bytes : jpeg_bytes;
        vfile_c file;
        file.create(c.name, int32_t(bytes.size()), bytes.data(), 0644);
        file.owns_buffer = false;
        img_c image;
        EXPECT_TRUE(image.load_memory(file, c.kind, -1)) << c.name << " " << c.kind;
        EXPECT_EQ(image.format, c.as_tga ? OZMSDK_IMG_FORMAT_RGBA8 : OZMSDK_IMG_FORMAT_R8) << c.name;
    }

    // Decoding starts at the cursor and leaves it there.
    std::vector<uint8_t> prefixed = {9, 9, 9};
    prefixed.insert(prefixed.end(), tga_bytes.begin(), tga_bytes.end());
    vfile_c file;
    file.create("p.tga", int32_t(prefixed.size()), prefixed.data(), 0644);
    file.owns_buffer = false;
    file.cursor = 3;
    img_c image;
    ASSERT_TRUE(image.load_memory(file, 0, -1));
    EXPECT_TRUE(img_same(image, tga));
    EXPECT_EQ(file.cursor, 3);
    file.cursor = 4;
    img_c before = image;
    EXPECT_FALSE(image.load_memory(file, 0, -1));
    EXPECT_TRUE(img_same(image, before));
}

TEST_F(ImgFile, ReadLimitRefusesLargeImagesBeforeAllocating) {
    int64_t saved_limit = img_max_read_bytes();
    for (const char* name : {"l.png", "l.tga", "l.bmp", "l.tif", "l.jpg"}) {
        img_c big = img_pattern(64, 64, OZMSDK_IMG_FORMAT_RGB8);
        ASSERT_TRUE(big.save(path(name).c_str(), 90));
        img_set_max_read_bytes(64 * 64 * 3 - 1);
        img_c image;
        img_trace_c log;
        EXPECT_FALSE(image.load(path(name).c_str(), &log)) << name;
        EXPECT_NE(log.all().find("too large"), std::string::npos) << log.all();
        img_set_max_read_bytes(64 * 64 * 3);
        EXPECT_TRUE(image.load(path(name).c_str())) << name;
    }
    img_set_max_read_bytes(INT64_MAX);  // cut to what the address space allows
    EXPECT_GT(img_max_read_bytes(), int64_t(1) << 30);
    img_set_max_read_bytes(saved_limit);
}

// A read short of memory says so, apart from the other failures: the
// largest block the process may have is held below the decoded image, as a
// 32-bit address space holds it below a large one. The refusals of the
// read limit, a damaged file and a missing one are not for want of memory.
TEST_F(ImgFile, AReadShortOfMemorySaysSo) {
    const int64_t saved_limit = img_size_limit();
    struct restore_t {
        int64_t limit;
        ~restore_t() { img_set_size_limit(limit); }
    } restore{saved_limit};
    img_c floats = img_float_pattern(64, 64, OZMSDK_IMG_FORMAT_RGB32F);
    for (const char* name : {"s.png", "s.tga", "s.bmp", "s.tif", "s.jpg", "s.hdr"}) {
        const img_c saved = std::string(name) == "s.hdr" ? floats : img_pattern(64, 64, OZMSDK_IMG_FORMAT_RGB8);
        ASSERT_TRUE(saved.save(path(name).c_str(), 90)) << name;
        img_set_size_limit(64 * 3);
        img_c image;
        img_trace_c log;
        bool no_memory = false;
        EXPECT_FALSE(image.load(path(name).c_str(), &log, &no_memory)) << name;
        EXPECT_TRUE(no_memory) << name;
        EXPECT_NE(log.all().find("out of memory"), std::string::npos) << log.all();
        img_set_size_limit(saved_limit);
        EXPECT_TRUE(image.load(path(name).c_str(), nullptr, &no_memory)) << name;
        EXPECT_FALSE(no_memory) << name;
    }

    img_write_bytes(path("damaged.png"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
    img_c big = img_pattern(64, 64, OZMSDK_IMG_FORMAT_RGB8);
    ASSERT_TRUE(big.save(path("large.tga").c_str(), 0));
    const int64_t saved_read = img_max_read_bytes();
    img_set_max_read_bytes(64);
    for (const char* name : {"damaged.png", "missing.png", "large.tga"}) {
        img_c image;
        bool no_memory = true;
        EXPECT_FALSE(image.load(path(name).c_str(), nullptr, &no_memory)) << name;
        EXPECT_FALSE(no_memory) << name;
    }
    img_set_max_read_bytes(saved_read);
}

// Files written here must open in an outside reader: ImageMagick's identify
// must see their size and channels. It runs natively only.
TEST_F(ImgFile, OutsideReaderAgrees) {
#ifdef _WIN32
    GTEST_SKIP() << "identify is run by the native build";
#else
    if (std::system("identify -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's identify is absent";
    struct case_t {
        const char* name;
        int32_t format;
        const char* seen;  // format, size and channels as identify reports them
    };
    const case_t cases[] = {
        {"a.png", OZMSDK_IMG_FORMAT_RGBA16, "PNG 7 5 srgba 16"}, {"b.png", OZMSDK_IMG_FORMAT_R8, "PNG 7 5 gray 8"},
        {"c.jpg", OZMSDK_IMG_FORMAT_RGB8, "JPEG 7 5 srgb 8"},    {"d.jpg", OZMSDK_IMG_FORMAT_R8, "JPEG 7 5 gray 8"},
        {"e.tif", OZMSDK_IMG_FORMAT_RGBA8, "TIFF 7 5 srgba 8"},  {"f.tif", OZMSDK_IMG_FORMAT_RG16, "TIFF 7 5 graya 16"},
        {"g.tif", OZMSDK_IMG_FORMAT_RGB32F, "TIFF 7 5 srgb 32"}, {"h.tga", OZMSDK_IMG_FORMAT_RGBA8, "TGA 7 5 srgba 8"},
        {"i.tga", OZMSDK_IMG_FORMAT_RGB8, "TGA 7 5 srgb 8"},     {"j.bmp", OZMSDK_IMG_FORMAT_RGB8, "BMP3 7 5 srgb 8"},
        {"k.bmp", OZMSDK_IMG_FORMAT_RGBA8, "BMP3 7 5 srgba 8"},  {"l.hdr", OZMSDK_IMG_FORMAT_RGB32F, "HDR 7 5 rgb 16"},
        {"m.tga", OZMSDK_IMG_FORMAT_R8, "TGA 7 5 srgb 8"},  // grey goes through a colour map
    };
    for (const case_t& c : cases) {
        img_c image =
            c.format == OZMSDK_IMG_FORMAT_RGB32F ? img_float_pattern(7, 5, c.format) : img_pattern(7, 5, c.format);
        ASSERT_TRUE(image.save(path(c.name).c_str(), 90)) << c.name;
        std::string command = "identify -format '%m %w %h %[channels] %z' '" + path(c.name) + "' 2>&1";
        std::FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char text[256] = {};
        size_t n = std::fread(text, 1, sizeof text - 1, pipe);
        pclose(pipe);
        EXPECT_EQ(std::string(text, n), c.seen) << c.name;
    }
#endif
}
