/*
 * Tests zip_c, which writes files into zip archives and lists the names in them. Each test opens
 * an archive with ZIP_CREATE, ZIP_ADD or ZIP_READ, adds source files under entry names at a
 * compression level with an optional password, and then closes it. The result is checked with
 * minizip's own reader, with read_zip_entries, or, on native builds, with the zipinfo and unzip
 * tools. The cases cover stored and deflated data, appending, cut names, encryption, pieced writes
 * heard by progress, refusals, UTF-8 names and dates.
 */
#include "foundation/zip.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#ifndef _WIN32
#include <utime.h>
#endif

#include "foundation/os.h"
#include "testing/temp_folder.h"
#include "testing/zip_entries.h"

namespace {

using Zip = temp_folder_test;

// Two hundred lines of "layer N\n" with N from 0 to 6, so 1600 bytes. The text repeats so much
// that deflate shrinks it well below a quarter of its size.
const std::string text = [] {
    std::string t;
    for (int i = 0; i < 200; ++i) t += "layer " + std::to_string(i % 7) + "\n";
    return t;
}();

// The archive's first entry as minizip's reader sees it.
bool first_entry_info(const std::string& path, unz_file_info& info) {
    // When the open fails there is no handle to close, so the function returns at once.
    unzFile archive = unzOpen(path.c_str());
    if (!archive) return false;
    // Only the header fields are fetched. The null buffers with zero sizes skip the name, the
    // extra field and the comment.
    const bool read = unzGoToFirstFile(archive) == UNZ_OK &&
                      unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
    // The archive is closed whether or not the entry was read.
    unzClose(archive);
    return read;
}

// Entries carry their files' modification dates in local time, as an
// outside reader shows them; a file older than zip dates reach shows their
// first day. Native only.
TEST_F(Zip, EntriesCarryTheirFilesDates) {
#ifdef _WIN32
    // These two lines skip the test before any archive is written when the tool cannot run.
    GTEST_SKIP() << "zipinfo is run by the native build";
#else
    if (std::system("zipinfo -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "zipinfo is absent";
    // Each case pairs a local date with how zipinfo -T prints it. The 2107 case is the last year a
    // zip date holds, and its seconds are even because zip times keep two-second steps. The 1975
    // case comes back as the first zip day.
    const struct {
        int year, month, day, hour, minute, second;
        const char* shown;
    } cases[] = {
        {2024, 3, 5, 14, 30, 20, "20240305.143020"},
        {2107, 12, 31, 23, 59, 58, "21071231.235958"},
        {1975, 6, 1, 12, 0, 0, "19800101.000000"},
    };
    // A single archive gets one entry per case, each named after the case's year.
    zip_c zip;
    ASSERT_TRUE(zip.open(at("dated.zip").c_str(), ZIP_CREATE));
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.year) + ".txt";
        const std::string source = write(name, text);
        // The modification time is built in local time. A tm_isdst of -1 lets mktime decide
        // whether daylight saving applies on that date.
        std::tm local{};
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        local.tm_isdst = -1;
        // utime sets both the access time and the modification time to the case's date before the
        // file is added.
        const utimbuf times{std::mktime(&local), std::mktime(&local)};
        ASSERT_EQ(utime(source.c_str(), &times), 0) << name;
        ASSERT_TRUE(zip.add(source.c_str(), name.c_str(), 9, nullptr));
    }
    ASSERT_TRUE(zip.close());

    std::string listing;
    // zipinfo -T prints each date as yyyymmdd.hhmmss before the entry name, which is the form the
    // search below expects.
    if (std::FILE* pipe = popen(("zipinfo -T '" + at("dated.zip") + "'").c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) listing += line;
        pclose(pipe);
    }
    // Each case's date must appear followed by a space and its own entry name. Otherwise the whole
    // listing is printed.
    for (const auto& c : cases)
        EXPECT_NE(listing.find(std::string(c.shown) + " " + std::to_string(c.year) + ".txt"), std::string::npos)
            << c.shown << "\n" << listing;
#endif
}

}  // namespace

// Level 0 stores the text unchanged and level 9 deflates it. An empty source file still becomes an
// entry with no data.
TEST_F(Zip, LevelZeroStoresAndLevelNineDeflates) {
    std::string source = write("a.txt", text);
    std::string empty = write("empty", "");
    zip_c zip;
    ASSERT_TRUE(zip.open(at("a.zip").c_str(), ZIP_CREATE));
    // The C++ literal holds two backslashes. The entry comes back as "maps/stored.txt", so the
    // pair becomes a single forward slash.
    ASSERT_TRUE(zip.add(source.c_str(), "maps\\\\stored.txt", 0, nullptr));
    ASSERT_TRUE(zip.add(source.c_str(), "deflated.txt", 9, nullptr));
    ASSERT_TRUE(zip.add(empty.c_str(), "empty", 9, nullptr));
    ASSERT_TRUE(zip.close());
    // A successful close leaves no handle behind.
    EXPECT_EQ(zip.handle, nullptr);

    std::vector<zip_entry_t> entries = read_zip_entries(at("a.zip"));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "maps/stored.txt");
    EXPECT_EQ(entries[0].method, 0);
    // A stored entry's compressed size is the full 1600 bytes of text.
    EXPECT_EQ(entries[0].compressed, text.size());
    EXPECT_EQ(entries[1].name, "deflated.txt");
    EXPECT_EQ(entries[1].method, Z_DEFLATED);
    EXPECT_LT(entries[1].compressed, text.size() / 4);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(entries[i].data, text);
    EXPECT_EQ(entries[2].data, "");
}

// ZIP_ADD keeps the first entry and appends to it. A 271-character name is kept only to its first
// 255 characters.
TEST_F(Zip, AddingToAnArchiveKeepsItsEntriesAndNamesAreCut) {
    std::string source = write("a.txt", "abc");
    zip_c zip;
    ASSERT_TRUE(zip.open(at("a.zip").c_str(), ZIP_CREATE));
    ASSERT_TRUE(zip.add(source.c_str(), "first", 9, nullptr));
    ASSERT_TRUE(zip.close());

    // The name is 250 'd's, a slash and 20 'f's, which makes 271 characters.
    const std::string long_name = std::string(250, 'd') + "/" + std::string(20, 'f');
    ASSERT_TRUE(zip.open(at("a.zip").c_str(), ZIP_ADD));
    ASSERT_TRUE(zip.add(source.c_str(), long_name.c_str(), 9, nullptr));
    ASSERT_TRUE(zip.close());

    std::vector<zip_entry_t> entries = read_zip_entries(at("a.zip"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "first");
    EXPECT_EQ(entries[1].name, long_name.substr(0, 255));
    EXPECT_EQ(entries[1].data, "abc");
}

// minizip's reader cannot decrypt, and Debian's minizip encrypts with a
// mis-read CRC table on 64-bit Linux, so only the entry's header is checked.
TEST_F(Zip, PasswordEncryptsTheEntry) {
    std::string source = write("a.txt", text);
    zip_c zip;
    ASSERT_TRUE(zip.open(at("a.zip").c_str(), ZIP_CREATE));
    ASSERT_TRUE(zip.add(source.c_str(), "secret.txt", 0, "pass"));
    ASSERT_TRUE(zip.close());
    unz_file_info info;
    ASSERT_TRUE(first_entry_info(at("a.zip"), info));
    // Bit 0 of the general-purpose flag marks the entry as encrypted.
    EXPECT_EQ(info.flag & 1, 1u);
    EXPECT_EQ(info.compressed_size, text.size() + 12);  // the encryption header
    // The CRC is computed over the plain text, not over the encrypted bytes.
    EXPECT_EQ(info.crc, crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}

// A file of several pieces goes in whole, each piece heard as it is
// written; with a password its CRC still covers every piece.
TEST_F(Zip, BigFilesGoInPiecesThatProgressHears) {
    std::string bytes;
    // The size is three whole pieces plus 123 bytes. The letters vary from byte to byte, so the
    // data is not a single repeated byte.
    for (int64_t i = 0; i < 3 * zip_piece_bytes + 123; ++i) bytes += char('a' + (i * 7919) % 26);
    const std::string source = write("big.bin", bytes);
    // The same file is added once without a password and once with "pass". Each pass makes a fresh
    // archive.
    for (const char* password : {static_cast<const char*>(nullptr), "pass"}) {
        SCOPED_TRACE(password ? "with a password" : "without");
        std::vector<uint64_t> heard;
        zip_c zip;
        ASSERT_TRUE(zip.open(at("a.zip").c_str(), ZIP_CREATE));
        ASSERT_TRUE(zip.add(source.c_str(), "big.bin", 9, password, [&](uint64_t n) { heard.push_back(n); }));
        ASSERT_TRUE(zip.close());
        // Progress hears each piece's byte count as the piece is written: three full pieces, then
        // the last 123 bytes.
        EXPECT_EQ(heard, (std::vector<uint64_t>{uint64_t(zip_piece_bytes), uint64_t(zip_piece_bytes),
                                                 uint64_t(zip_piece_bytes), 123}));
        unz_file_info info;
        ASSERT_TRUE(first_entry_info(at("a.zip"), info));
        EXPECT_EQ(info.uncompressed_size, bytes.size());
        EXPECT_EQ(info.crc, crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
        // The data is read back and compared only for the pass without a password.
        if (!password) {
            const std::vector<zip_entry_t> entries = read_zip_entries(at("a.zip"));
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].data, bytes);
        }
    }
}

// Each refused call returns false. Calls refused while the archive is open leave it open and
// unharmed.
TEST_F(Zip, Refusals) {
    std::string source = write("a.txt", "abc");
    write("not.zip", "this is no archive");
    zip_c zip;
    EXPECT_FALSE(zip.close());  // nothing open
    EXPECT_FALSE(zip.add(source.c_str(), "a", 9, nullptr));
    // A file that is not a zip cannot be opened for reading. A missing archive cannot be appended
    // to, and an archive cannot be created in a missing folder.
    EXPECT_FALSE(zip.open(at("not.zip").c_str(), ZIP_READ));
    EXPECT_FALSE(zip.open(at("missing.zip").c_str(), ZIP_ADD));
    EXPECT_FALSE(zip.open(at("no/dir/a.zip").c_str(), ZIP_CREATE));

    ASSERT_TRUE(zip.open(at("a.zip").c_str(), ZIP_CREATE));
    // A missing source file and level 10 are both refused, yet the add that follows still works.
    // The archive ends with exactly one entry.
    EXPECT_FALSE(zip.add(at("missing").c_str(), "a", 9, nullptr));
    EXPECT_FALSE(zip.add(source.c_str(), "a", 10, nullptr));  // no such level
    ASSERT_TRUE(zip.add(source.c_str(), "a", 9, nullptr));
    ASSERT_TRUE(zip.close());
    EXPECT_EQ(read_zip_entries(at("a.zip")).size(), 1u);

    ASSERT_TRUE(zip.open(at("a.zip").c_str(), ZIP_READ));
    // An archive opened with ZIP_READ refuses adds but still closes with success.
    EXPECT_FALSE(zip.add(source.c_str(), "b", 9, nullptr));  // a reader takes no entries
    EXPECT_TRUE(zip.close());
}

// A name beyond ASCII goes in as UTF-8 marked with bit 11, an ASCII name
// unmarked; the outside unzip shows it as it was. Read back, it and an
// unmarked name in the system's code page (as earlier archives wrote
// names) both come back as the system's names.
TEST_F(Zip, NamesBeyondAsciiAreMarkedUtf8AndBothFormsReadBack) {
    // The test skips when the local code page cannot hold this name, because the same name is then
    // needed in local form.
    const std::string utf8 = "maps/w\xC3\xA4nd_\xC3\xBC.png";
    std::string local;
    if (!os_utf8_to_ansi(utf8.c_str(), local)) GTEST_SKIP() << "the system's code page has no a-umlaut";
    const std::string source = write("a.txt", "abc");
    zip_c zip;
    ASSERT_TRUE(zip.open(at("new.zip").c_str(), ZIP_CREATE));
    // The name is given in the system's code page, and zip_c stores it as UTF-8.
    ASSERT_TRUE(zip.add(source.c_str(), local.c_str(), 9, nullptr));
    ASSERT_TRUE(zip.add(source.c_str(), "maps/plain.png", 9, nullptr));
    ASSERT_TRUE(zip.close());

    std::vector<std::pair<std::string, uLong>> stored;
    unzFile archive = unzOpen(at("new.zip").c_str());
    ASSERT_NE(archive, nullptr);
    for (int more = unzGoToFirstFile(archive); more == UNZ_OK; more = unzGoToNextFile(archive)) {
        unz_file_info info;
        // 256 bytes hold any stored name, since names are cut to 255 characters.
        char name[256];
        ASSERT_EQ(unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        // Each pair records the raw stored name and bit 11 (0x800) of its flag.
        stored.emplace_back(name, info.flag & (1u << 11));
    }
    unzClose(archive);
    EXPECT_EQ(stored, (std::vector<std::pair<std::string, uLong>>{{utf8, 1u << 11}, {"maps/plain.png", 0}}));
#ifndef _WIN32
    std::string listing;
    // LC_ALL=C.UTF-8 makes unzip print the marked name as UTF-8. -Z1 lists one bare name per line.
    if (std::FILE* pipe = popen(("LC_ALL=C.UTF-8 unzip -Z1 '" + at("new.zip") + "'").c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) listing += line;
        pclose(pipe);
    }
    EXPECT_EQ(listing, utf8 + "\nmaps/plain.png\n");
#endif

    // The earlier form: the system's name as it is, unmarked.
    zipFile earlier = zipOpen(at("old.zip").c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(earlier, nullptr);
    ASSERT_EQ(zipOpenNewFileInZip(earlier, local.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(earlier, "abc", 3), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(earlier), ZIP_OK);
    ASSERT_EQ(zipClose(earlier, nullptr), ZIP_OK);

    zip_c reader;
    ASSERT_TRUE(reader.open(at("new.zip").c_str(), ZIP_READ));
    EXPECT_EQ(reader.entry_names(), (std::vector<std::string>{local, "maps/plain.png"}));
    // Opening a second archive on the same reader is shown to succeed without a close in between.
    ASSERT_TRUE(reader.open(at("old.zip").c_str(), ZIP_READ));
    EXPECT_EQ(reader.entry_names(), std::vector<std::string>{local});
    EXPECT_TRUE(reader.close());
    // After close, entry_names returns an empty list.
    EXPECT_TRUE(reader.entry_names().empty()) << "nothing open";
}

// An outside tool must list and extract what is written here. Native only.
TEST_F(Zip, OutsideUnzipAgrees) {
#ifdef _WIN32
    GTEST_SKIP() << "unzip is run by the native build";
#else
    // The check uses "unzip -v" only to learn whether the tool exists.
    if (std::system("unzip -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is absent";
    std::string source = write("a.txt", text);
    zip_c zip;
    ASSERT_TRUE(zip.open(at("a.zip").c_str(), ZIP_CREATE));
    ASSERT_TRUE(zip.add(source.c_str(), "maps/a.txt", 9, nullptr));
    ASSERT_TRUE(zip.add(source.c_str(), "b.txt", 0, nullptr));
    ASSERT_TRUE(zip.close());
    {
        // A new archive dropped before its close leaves the old one.
        zip_c dropped;
        // This ZIP_CREATE over a.zip is never closed. The zip_c is destroyed at the end of the
        // block, and the first archive stays as it was.
        ASSERT_TRUE(dropped.open(at("a.zip").c_str(), ZIP_CREATE));
        ASSERT_TRUE(dropped.add(source.c_str(), "c.txt", 9, nullptr));
    }
    // The archive is extracted inside the test's root folder into "out". unzip must exit with 0.
    std::string command = "cd '" + root.string() + "' && unzip -q -d out a.zip";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(read("out/maps/a.txt"), text);
    EXPECT_EQ(read("out/b.txt"), text);
    // c.txt, the entry from the dropped archive, is never extracted.
    EXPECT_FALSE(std::filesystem::exists(root / "out" / "c.txt"));
#endif
}
