// The program's own names: made fresh, recognised only in exactly their
// shape, and what killed ones left of them removed while nobody holds it.
#include "foundation/own_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/os.h"
#include "testing/temp_folder.h"

#ifndef _WIN32
#include <sys/stat.h>

#include <cerrno>
#endif

namespace {

TEST(OwnFiles, OnlyANameOfExactlyItsShapeIsOurs) {
    const own_name_c name("~0123abcd-", 8, ".tmp");
    struct case_t {
        const char* name;
        const char* digits;  // null: not ours
    };
    for (const case_t& c : std::vector<case_t>{{"~0123abcd-0a1b2c3d.tmp", "0a1b2c3d"},
                                               {"~0123abcd-00000000.tmp", "00000000"},
                                               {"~0123abcd-0A1B2C3D.tmp", nullptr},
                                               {"~0123ABCD-0a1b2c3d.tmp", nullptr},
                                               {"~0123abcd-0a1b2c3d.TMP", nullptr},
                                               {"~0123abcd-0a1b2c3.tmp", nullptr},
                                               {"~0123abcd-0a1b2c3d0.tmp", nullptr},
                                               {"~0123abcd-0a1b2c3g.tmp", nullptr},
                                               {"~0123abcd-0a1b 2c3.tmp", nullptr},
                                               {"x~0123abcd-0a1b2c3d.tmp", nullptr},
                                               {"~0123abcd-0a1b2c3d.tmpx", nullptr},
                                               {"", nullptr}}) {
        SCOPED_TRACE(c.name);
        std::string digits = "unchanged";
        EXPECT_EQ(name.is(c.name, &digits), c.digits != nullptr);
        EXPECT_EQ(digits, c.digits ? c.digits : "unchanged");
        if (c.digits) {
            EXPECT_EQ(name.with(c.digits), c.name);
        }
    }
}

TEST(OwnFiles, FreshNamesAreOfTheirShapeAndEachNew) {
    const own_name_c short_name("~", 8, ".tmp"), long_name(".~", 16, ".lock");
    std::set<std::string> drawn;
    for (int32_t i = 0; i < 1000; ++i) {
        const std::string name = long_name.fresh();
        ASSERT_TRUE(long_name.is(name)) << name;
        drawn.insert(name);
        ASSERT_TRUE(short_name.is(short_name.fresh()));
    }
    EXPECT_EQ(drawn.size(), 1000u);
}

using OwnFilesLeft = temp_folder_test;

// What a killed one left goes, with what it guarded removed while it is
// held; a held one of the name stays, and so does everything not a file of
// exactly that name. Where the file system keeps no locks nothing goes: a
// killed one's file cannot be told from a running one's there.
TEST_F(OwnFilesLeft, OnlyFilesOfItsKindNobodyHoldsGo) {
    const own_name_c name(".~", 16, ".lock");
    const std::string dead = ".~00000000000000d1.lock", running = ".~00000000000000a1.lock";
    write(dead, "");
    write("guarded_d1", "");
    bool taken = false;
    std::FILE* held = os_create_held_file(at(running).c_str(), false, nullptr, taken);
    ASSERT_NE(held, nullptr);
    std::vector<std::string> kept = {running, "guarded_a1", ".~00000000000000E1.lock", ".~00000000000000d1.lockx"};
    for (size_t i = 1; i < kept.size(); ++i) write(kept[i], "the user's");
    std::filesystem::create_directories(at(".~00000000000000f1.lock"));
    kept.push_back(".~00000000000000f1.lock");
#ifndef _WIN32
    ASSERT_EQ(mkfifo(at(".~00000000000000b1.lock").c_str(), 0600), 0);
    write("linked", "the user's");
    std::filesystem::create_symlink("linked", at(".~00000000000000c1.lock"));
    kept.insert(kept.end(), {".~00000000000000b1.lock", ".~00000000000000c1.lock", "linked"});
#endif
    std::vector<std::string> guarded;
    const auto remove_left = [&] {
        name.remove_left(at("").c_str(), [&](const std::string& digits) {
            // Still there, held by the remover: no other one takes it.
            EXPECT_TRUE(std::filesystem::exists(at(".~" + digits + ".lock")));
            EXPECT_FALSE(os_remove_unheld_file(at(".~" + digits + ".lock").c_str()));
            std::filesystem::remove(at("guarded_" + digits.substr(14)));
            guarded.push_back(digits);
        });
    };
    const auto names = [this] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(root))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
#ifndef _WIN32
    struct mended_t {
        ~mended_t() { os_break_file_locks(0); }
    } mended;
    os_break_file_locks(ENOLCK);
    remove_left();
    EXPECT_EQ(names().size(), kept.size() + 2);
    EXPECT_TRUE(guarded.empty());
    os_break_file_locks(0);
#endif
    remove_left();
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names(), kept);
    EXPECT_EQ(guarded, std::vector<std::string>{"00000000000000d1"});
    std::fclose(held);
    for (const std::string& file : kept)
        if (std::filesystem::is_regular_file(root / file) && file != running) {
            EXPECT_EQ(read(file), "the user's") << file;
        }
}

}  // namespace
