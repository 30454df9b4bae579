#include "foundation/vfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "testing/failing_save.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;

// The next array allocation made on this thread is refused, as on a
// machine out of memory. This program's array new and delete (but the
// aligned ones, which stay paired as they were) go through here to its
// single-object forms.
namespace {
thread_local bool refuse_next_array = false;
}  // namespace

void* operator new[](std::size_t bytes) {
    if (refuse_next_array) {
        refuse_next_array = false;
        throw std::bad_alloc();
    }
    return ::operator new(bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    if (refuse_next_array) {
        refuse_next_array = false;
        return nullptr;
    }
    return ::operator new(bytes, std::nothrow);
}
void operator delete[](void* block) noexcept { ::operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { ::operator delete(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { ::operator delete(block); }

namespace {

using Vfile = temp_folder_test;

std::string contents(const vfile_c& file) {
    return std::string(reinterpret_cast<const char*>(file.get_buf()), size_t(file.get_size()));
}

}  // namespace

TEST(VfileFresh, StartsAllZero) {
    vfile_c file;
    EXPECT_EQ(file.get_path(), nullptr);
    EXPECT_EQ(file.get_buf(), nullptr);
    EXPECT_EQ(file.get_size(), 0);
    EXPECT_EQ(file.tell(), 0);
    EXPECT_EQ(file.mode, 0);
    EXPECT_FALSE(file.owns_buffer);
    char out[4];
    EXPECT_EQ(file.read(out, 4), 0);
}

TEST_F(Vfile, LoadHonoursMaxBytes) {
    std::string path = write("four.bin", "abcd");
    struct case_t {
        int32_t max_bytes;
        const char* expected;
    };
    const case_t cases[] = {{10, "abcd"}, {4, "abcd"}, {2, "ab"}, {0, "abcd"}, {-1, "abcd"}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.max_bytes);
        vfile_c file;
        ASSERT_TRUE(file.load(path.c_str(), c.max_bytes));
        EXPECT_EQ(contents(file), c.expected);
        EXPECT_STREQ(file.get_path(), path.c_str());
        EXPECT_EQ(file.tell(), 0);
        EXPECT_EQ(file.mode, 0644);
        EXPECT_TRUE(file.owns_buffer);
    }
}

TEST_F(Vfile, EmptyFileLoadsAsZeroBytes) {
    std::string path = write("empty.bin", "");
    vfile_c file;
    ASSERT_TRUE(file.load(path.c_str(), -1));
    EXPECT_EQ(file.get_size(), 0);
    EXPECT_NE(file.get_buf(), nullptr);
    char out[4];
    EXPECT_EQ(file.read(out, 4), 0);
}

TEST_F(Vfile, FailedLoadLeavesTheFileUnchanged) {
    std::string path = write("kept.bin", "kept");
    vfile_c file;
    ASSERT_TRUE(file.load(path.c_str(), 0));
    uint8_t* buffer = file.get_buf();
    EXPECT_FALSE(file.load((root / "missing.bin").string().c_str(), 0));
    EXPECT_EQ(file.get_buf(), buffer);
    EXPECT_STREQ(file.get_path(), path.c_str());
    EXPECT_EQ(contents(file), "kept");
}

#ifndef _WIN32
namespace {
// The handles this process holds open on the file, as the system lists them.
int32_t handles_open_on(const std::string& path) {
    const fs::path file = fs::canonical(path);
    int32_t open = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;  // the listing's own handle is gone by now
        if (fs::read_symlink(entry.path(), unreadable) == file) ++open;
    }
    return open;
}
}  // namespace
#endif

// A load whose bytes cannot be had (the sky box tries such a picture again
// at every build) throws, changes nothing and leaves no handle open on the
// file: on Windows it can be deleted at once.
TEST_F(Vfile, ALoadShortOfMemoryClosesTheFile) {
    const std::string path = write("picture.bin", "more bytes than the machine has left");
    vfile_c file;
    for (int32_t attempt = 0; attempt < 3; ++attempt) {
        refuse_next_array = true;
        EXPECT_THROW(file.load(path.c_str(), 0), std::bad_alloc);
        ASSERT_FALSE(refuse_next_array) << "the load asked for its bytes";
    }
    EXPECT_EQ(file.get_buf(), nullptr);
    EXPECT_EQ(file.get_path(), nullptr);
#ifdef _WIN32
    std::error_code error;
    EXPECT_TRUE(fs::remove(path, error)) << error.message();
#else
    EXPECT_EQ(handles_open_on(path), 0);
    ASSERT_TRUE(file.load(path.c_str(), 0));
    EXPECT_EQ(handles_open_on(path), 0);
#endif
}

TEST_F(Vfile, RefusesFilesOf2GiBAndMore) {
    // Sparse files: no disk is spent. The second would wrap to 3 bytes in 32 bits.
    for (uintmax_t length : {uintmax_t(1) << 31, (uintmax_t(1) << 32) + 3}) {
        SCOPED_TRACE(length);
        std::string path = write("huge.bin", "");
        fs::resize_file(path, length);
        vfile_c file;
        EXPECT_FALSE(file.load(path.c_str(), 0));
        EXPECT_FALSE(file.load(path.c_str(), 16));
        EXPECT_EQ(file.get_buf(), nullptr);
        fs::remove(path);
    }
}

TEST(VfileRead, StopsAtTheEnd) {
    std::vector<uint8_t> bytes(95);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
    vfile_c file;
    file.create("mem", int32_t(bytes.size()), bytes.data(), 0644);
    file.owns_buffer = false;

    uint8_t out[100];
    EXPECT_EQ(file.read(out, 90), 90);
    EXPECT_EQ(file.read(out, 100), 5);
    EXPECT_EQ(file.tell(), 95);
    EXPECT_EQ(out[0], 90);
    EXPECT_EQ(out[4], 94);
    EXPECT_EQ(file.read(out, 100), 0);
    EXPECT_EQ(file.read(out, -1), 0);
    EXPECT_EQ(file.tell(), 95);
}

TEST(VfileOwnership, DestroyFreesOnlyOwnedNamedBuffers) {
    // An owned buffer goes with destroy (the leak checker sees otherwise).
    vfile_c owned;
    const char* name = owned.create("owned", 3, new uint8_t[3]{1, 2, 3}, 0644);
    EXPECT_STREQ(name, "owned");
    owned.destroy();
    EXPECT_EQ(owned.get_path(), nullptr);
    EXPECT_EQ(owned.get_buf(), nullptr);
    EXPECT_EQ(owned.get_size(), 0);

    // The caller's buffer stays alive when the flag is cleared...
    uint8_t kept[3] = {4, 5, 6};
    vfile_c borrowed;
    borrowed.create("borrowed", 3, kept, 0644);
    borrowed.owns_buffer = false;
    borrowed.destroy();
    EXPECT_EQ(kept[2], 6);

    // ...and whenever there is no name.
    auto* heap = new uint8_t[3]{7, 8, 9};
    vfile_c nameless;
    nameless.create(nullptr, 3, heap, 0644);
    nameless.destroy();
    EXPECT_EQ(heap[0], 7);
    delete[] heap;
}

TEST(VfileOwnership, DeleteVfileReleasesEverything) {
    auto* file = new vfile_c;
    file->create("heap", 2, new uint8_t[2]{1, 2}, 0644);
    file->delete_vfile();
}

TEST_F(Vfile, SaveWritesTheBufferAndReportsFailure) {
    const char text[] = "saved\0bytes";
    vfile_c file;
    file.create("mem", int32_t(sizeof text - 1), reinterpret_cast<uint8_t*>(const_cast<char*>(text)), 0644);
    file.owns_buffer = false;

    std::string path = (root / "out.bin").string();
    ASSERT_TRUE(file.save(path.c_str()));
    vfile_c back;
    ASSERT_TRUE(back.load(path.c_str(), 0));
    EXPECT_EQ(contents(back), std::string(text, sizeof text - 1));

    EXPECT_FALSE(file.save((root / "no_such_dir" / "out.bin").string().c_str()));
}

TEST_F(Vfile, AFailedSaveKeepsTheOldFile) {
    std::string bytes(5000, 'n');
    vfile_c file;
    file.create("mem", int32_t(bytes.size()), reinterpret_cast<uint8_t*>(bytes.data()), 0644);
    file.owns_buffer = false;
    const std::string path = at("copy.bin");
    expect_failed_saves_keep_the_old_file(path, [&] { return file.save(path.c_str()); });
}
