/*
 * Tests file_pack_c and file_pack_writer_c by building packs in a temporary folder and comparing
 * their bytes with packs assembled by hand from the magic, le32 and member. It also reads packs
 * back and checks the refusals. Hand-made bytes also feed the reader names written with slashes
 * and hostile or truncated lengths.
 */
#include "foundation/file_pack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/file_save.h"
#include "testing/temp_folder.h"

namespace {

// The explicit length 23 keeps the terminating zero byte that packs write as part of the magic.
const std::string magic("Velnor Quask File Pack\0", 23);

// Truncated to 32 bits, little-endian: -1 becomes four 0xFF bytes, which the hostile cases use as
// a negative length.
std::string le32(int64_t value) {
    auto bits = uint32_t(value);
    return {char(bits), char(bits >> 8), char(bits >> 16), char(bits >> 24)};
}

// One member laid out as a pack stores it: name length, name, data length, data.
std::string member(const std::string& name, const std::string& data) {
    return le32(int64_t(name.size())) + name + le32(int64_t(data.size())) + data;
}

std::string member_contents(const vfile_c& file) {
    return std::string(reinterpret_cast<const char*>(file.get_buf()), size_t(file.get_size()));
}

class FilePack : public temp_folder_test {
protected:
    // A pack of the members (name, source text) in order.
    std::string make_pack(const std::vector<std::pair<std::string, std::string>>& members) {
        file_pack_c pack;
        EXPECT_TRUE(pack.open(at("p.pack").c_str(), FILE_PACK_CREATE));
        for (size_t i = 0; i < members.size(); ++i) {
            // add takes a path, so each member's text first goes to its own file, src0, src1 and
            // so on.
            std::string source = write("src" + std::to_string(i), members[i].second);
            EXPECT_TRUE(pack.add(members[i].first.c_str(), source.c_str()));
        }
        // Closed before the path is returned, so a later read sees every member's bytes.
        pack.close();
        return at("p.pack");
    }
};

TEST_F(FilePack, EmptyPackIsTheMagicAndHoldsNothing) {
    std::string path = make_pack({});
    // A pack with no members is exactly the 23 magic bytes.
    EXPECT_EQ(read("p.pack"), magic);
    file_pack_c pack;
    ASSERT_TRUE(pack.open(path.c_str(), FILE_PACK_READ));
    EXPECT_EQ(pack.index->count, 0);
    vfile_c out;
    // With an empty index even the empty name finds nothing.
    EXPECT_FALSE(pack.extract("", &out));
    EXPECT_FALSE(pack.extract("a", &out));
}

TEST_F(FilePack, MembersAreStoredInOrderWithBackslashes) {
    make_pack({{"maps//wood/a.txt", "abc"}, {"empty", ""}});
    // "maps//wood/a.txt" is stored as the 15-byte "maps\\wood\\a.txt": the doubled slash
    // collapses.
    EXPECT_EQ(read("p.pack"), magic + member("maps\\wood\\a.txt", "abc") + member("empty", ""));
}

TEST_F(FilePack, ExtractFindsTheNameInAnyCaseAndEitherSeparator) {
    std::string path = make_pack({{"Maps/Wood.txt", "grain"}, {"empty", ""}});
    file_pack_c pack;
    ASSERT_TRUE(pack.open(path.c_str(), FILE_PACK_READ));
    vfile_c out;
    ASSERT_TRUE(pack.extract("MAPS/WOOD.TXT", &out));
    EXPECT_EQ(member_contents(out), "grain");
    // The extracted file is named by the normalised name asked for, not by the name as stored.
    EXPECT_STREQ(out.get_path(), "MAPS\\WOOD.TXT");
    EXPECT_EQ(out.mode, 0644);
    EXPECT_TRUE(out.owns_buffer);
    // A second extract into the same memory file replaces the first.
    ASSERT_TRUE(pack.extract("empty", &out));
    EXPECT_EQ(out.get_size(), 0);
    EXPECT_STREQ(out.get_path(), "empty");
}

TEST_F(FilePack, NamesWrittenWithSlashesElsewhereAreFound) {
    // Written by hand with slashes: the index normalises "Dir//a.txt" to "Dir\\a.txt", which
    // matches "dir\\A.TXT" without case, so only the first is indexed.
    std::string path = write("h.pack", magic + member("Dir//a.txt", "slashes") + member("dir\\A.TXT", "second"));
    file_pack_c pack;
    ASSERT_TRUE(pack.open(path.c_str(), FILE_PACK_READ));
    EXPECT_EQ(pack.index->count, 1);
    vfile_c out;
    ASSERT_TRUE(pack.extract("dir\\a.txt", &out));
    EXPECT_EQ(member_contents(out), "slashes");
}

TEST_F(FilePack, DuplicatesAreKeptAndTheFirstWins) {
    std::string path = make_pack({{"a", "first"}, {"A", "second"}});
    // Append mode adds after what is there without reading it.
    std::string source = write("third", "third");
    file_pack_c pack;
    ASSERT_TRUE(pack.open(path.c_str(), FILE_PACK_APPEND));
    ASSERT_TRUE(pack.add("b", source.c_str()));
    pack.close();
    EXPECT_EQ(read("p.pack"), magic + member("a", "first") + member("A", "second") + member("b", "third"));

    ASSERT_TRUE(pack.open(path.c_str(), FILE_PACK_READ));
    // "a" and "A" share one index entry, so with "b" there are two.
    EXPECT_EQ(pack.index->count, 2);
    vfile_c out;
    ASSERT_TRUE(pack.extract("a", &out));
    EXPECT_EQ(member_contents(out), "first");
    vfile_c appended;
    ASSERT_TRUE(pack.extract("B", &appended));
    EXPECT_EQ(member_contents(appended), "third");
}

TEST_F(FilePack, RefusalsLeaveTheMemoryFileUntouched) {
    std::string path = make_pack({{"a", "x"}});
    file_pack_c pack;
    vfile_c out;
    // out starts with its own path and mode, so any change by a refused extract would show.
    out.create("kept", 0, nullptr, 0600);
    EXPECT_FALSE(pack.extract("a", &out));  // nothing open
    ASSERT_TRUE(pack.open(path.c_str(), FILE_PACK_READ));
    EXPECT_FALSE(pack.extract("b", &out));
    // A pack open for reading refuses add even with a readable source.
    EXPECT_FALSE(pack.add("b", path.c_str()));  // read mode
    EXPECT_STREQ(out.get_path(), "kept");
    EXPECT_EQ(out.mode, 0600);

    ASSERT_TRUE(pack.open(at("q.pack").c_str(), FILE_PACK_CREATE));
    EXPECT_FALSE(pack.extract("a", &out));  // write mode has no index
    EXPECT_FALSE(pack.add("b", at("missing").c_str()));
    // 1024 bytes is one past file_pack_max_name_length; 1023 is still accepted.
    EXPECT_FALSE(pack.add(std::string(1024, 'n').c_str(), path.c_str()));
    EXPECT_TRUE(pack.add(std::string(1023, 'n').c_str(), path.c_str()));
    pack.close();
    // The member's data is the whole of p.pack, magic included.
    EXPECT_EQ(read("q.pack"), magic + member(std::string(1023, 'n'), read("p.pack")));
    // In a folder that does not exist, both reading and creating fail.
    EXPECT_FALSE(pack.open(at("no/such/dir/p.pack").c_str(), FILE_PACK_READ));
    EXPECT_FALSE(pack.open(at("no/such/dir/p.pack").c_str(), FILE_PACK_CREATE));
}

// Every length is checked against the file before it is used; the magic
// itself is not read.
TEST_F(FilePack, HostileOrTruncatedPacksAreRefused) {
    const std::string good = magic + member("a", "data");
    struct case_t {
        const char* what;
        std::string bytes;
        bool accepted;
    };
    // "Shorter than the magic" passes because indexing starts at offset 23, past the file's 6
    // bytes. "Another magic" passes because the magic is never checked. In "a name running past
    // the end", 11 bytes follow the magic: 3 are left after both lengths, fewer than 9. "Bytes
    // after the last member" leaves 1 - 8 < 0.
    const case_t cases[] = {
        {"a well-formed member", good, true},
        {"a 1023-byte name", magic + member(std::string(1023, 'n'), "d"), true},
        {"shorter than the magic", "Velnor", true},
        {"another magic", std::string(23, 'x') + member("a", ""), true},
        {"a 1024-byte name", magic + member(std::string(1024, 'n'), "d"), false},
        {"a negative name length", magic + le32(-1) + "a" + le32(0), false},
        {"a name running past the end", magic + le32(9) + "abc" + le32(0), false},
        {"a cut name length", good + std::string("\x01\x00", 2), false},
        {"no data length", good + le32(1) + "a", false},
        {"a cut data length", good + le32(1) + "a" + std::string(2, '\0'), false},
        {"data running past the end", magic + le32(1) + "a" + le32(5) + "abcd", false},
        {"a huge data length", magic + le32(1) + "a" + le32(INT32_MAX) + "abcd", false},
        {"a negative data length", magic + le32(1) + "a" + le32(-8) + "abcd", false},
        {"bytes after the last member", good + "x", false},
    };
    for (const case_t& c : cases) {
        std::string path = write("h.pack", c.bytes);
        file_pack_c pack;
        EXPECT_EQ(pack.open(path.c_str(), FILE_PACK_READ), c.accepted) << c.what;
        // A refused open closes again, so neither a file nor an index is left behind.
        EXPECT_EQ(pack.file != nullptr, c.accepted) << c.what;
        EXPECT_EQ(pack.index != nullptr, c.accepted) << c.what;
    }
}

// Members written through a save as their data come: each length put in
// its place once known, byte for byte as add() writes them.
TEST_F(FilePack, TheWriterPutsEachLengthInPlace) {
    file_save_c save(at("w.pack").c_str());
    file_pack_writer_c pack(save);
    ASSERT_TRUE(pack.begin("maps//wood/a.txt"));
    // 23 magic bytes, 4 for the name length, the 15-byte normalised name and 4 for the data
    // length: 46.
    EXPECT_EQ(pack.data_start(), int64_t(23 + 4 + 15 + 4));
    // Data may come in any number of writes between begin and end.
    EXPECT_TRUE(save.write("ab", 2) && save.write("c", 1));
    ASSERT_TRUE(pack.end());
    // A member with no data gets length 0 from end.
    ASSERT_TRUE(pack.begin("empty") && pack.end());
    // The pack is read only after commit, which makes it the file at w.pack.
    ASSERT_TRUE(save.commit()) << save.reason();
    EXPECT_EQ(read("w.pack"), magic + member("maps\\wood\\a.txt", "abc") + member("empty", ""));
}

// What readers refuse is not written: a name longer than they read, a
// pack of 2 GiB or more (made here by a seek past what was written), a
// member begun inside another. Once refused, nothing more is written.
TEST_F(FilePack, TheWriterRefusesWhatReadersWould) {
    // A refusal must stick: begin and end both fail and leave the position unchanged, so nothing
    // is written, and the first reason stays.
    const auto stays_refused = [](file_save_c& save, file_pack_writer_c& pack, const char* why) {
        EXPECT_STREQ(pack.reason(), why);
        const int64_t size = save.tell();
        EXPECT_FALSE(pack.begin("next"));
        EXPECT_FALSE(pack.end());
        EXPECT_EQ(save.tell(), size);
        EXPECT_STREQ(pack.reason(), why);
    };
    {
        file_save_c save(at("long.pack").c_str());
        file_pack_writer_c pack(save);
        EXPECT_FALSE(pack.begin(std::string(size_t(file_pack_max_name_length) + 1, 'n').c_str()));
        stays_refused(save, pack, "a member's name is too long");
    }
    {
        file_save_c save(at("open.pack").c_str());
        file_pack_writer_c pack(save);
        ASSERT_TRUE(pack.begin("first"));
        const int64_t first_start = pack.data_start();
        ASSERT_TRUE(save.write("abc", 3));
        // begin is refused while "first" is open, and length_at is left as it was, so data_start
        // still points at the first member.
        EXPECT_FALSE(pack.begin("second"));
        EXPECT_EQ(pack.data_start(), first_start);
        stays_refused(save, pack, "a member is still open");
    }
    file_save_c save(at("big.pack").c_str());
    file_pack_writer_c pack(save);
    ASSERT_TRUE(pack.begin("big"));
    // The seek makes the position INT32_MAX and the one-byte write moves it past, so end's size
    // check refuses.
    ASSERT_TRUE(save.seek(INT32_MAX, SEEK_SET) && save.write("x", 1));
    EXPECT_FALSE(pack.end());
    stays_refused(save, pack, "the pack would reach 2 GiB");
    // abandon removes the temporary file, so no file ever appears at big.pack.
    save.abandon();
    EXPECT_FALSE(std::filesystem::exists(at("big.pack")));
}

}  // namespace
