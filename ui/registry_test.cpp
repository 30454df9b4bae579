/*
 * Exercises the registry settings against an application key of the test's own. It covers integers
 * parsed from decimal text, defaults for missing or over-long entries, and recent paths written to
 * the per-user classes and read back. It also covers the machine's classes being read when the
 * user has none, and a refused write being logged once.
 */
#include "ui/registry.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/trace_lines.h"
#include "ui/registry_testing.h"

namespace {

TEST_F(registry_test, integers_are_read_as_decimal_text) {
    struct case_t {
        const char* text;
        int32_t expected;
    };
    // "x1" gives 0 because parsing stops at once, and "99999999999" saturates at INT32_MAX.
    for (case_t c : {case_t{"12abc", 12}, case_t{"", 0}, case_t{"  -7", -7}, case_t{"+3", 3}, case_t{"x1", 0},
                     case_t{"99999999999", INT32_MAX}}) {
        put("values\\number", c.text);
        EXPECT_EQ(win32_reg_get_int(app_key.c_str(), "number", 5), c.expected) << c.text;
    }
}

TEST_F(registry_test, unreadable_integers_give_the_default) {
    EXPECT_EQ(win32_reg_get_int(app_key.c_str(), "missing", 42), 42);
    // 1100 characters do not fit the 1024-byte read buffer, so the entry reads as missing rather
    // than as a large number.
    put("values\\long", std::string(1100, '1'));
    EXPECT_EQ(win32_reg_get_int(app_key.c_str(), "long", -1), -1) << "longer than the 1024-byte buffer";
}

TEST_F(registry_test, recent_paths_are_written_to_the_per_user_classes_and_read_back) {
    EXPECT_TRUE(win32_reg_set_recent_path(app_key.c_str(), "materials", "D:\\x\\", 3));
    // Index -1 writes the section key's own default value, not a recentNN subkey.
    EXPECT_TRUE(win32_reg_set_recent_path(app_key.c_str(), "materials", "E:\\lib\\", -1));
    EXPECT_EQ(get("path\\materials\\recent03"), "D:\\x\\");
    EXPECT_EQ(get("path\\materials"), "E:\\lib\\");

    char text[WIN32_REG_TEXT_SIZE];
    win32_reg_get_recent_path(app_key.c_str(), "materials", text, "default", 3);
    EXPECT_STREQ(text, "D:\\x\\");
    win32_reg_get_recent_path(app_key.c_str(), "materials", text, "default", -1);
    EXPECT_STREQ(text, "E:\\lib\\");
    win32_reg_get_recent_path(app_key.c_str(), "materials", text, "default", 4);
    EXPECT_STREQ(text, "default");
    win32_reg_get_recent_path(app_key.c_str(), "scenes", text, "", 0);
    EXPECT_STREQ(text, "");
}

TEST_F(registry_test, machine_wide_classes_are_read_when_the_user_has_none) {
    std::string key = app_key + "\\values\\theme";
    // Writing the machine's classes needs rights the test may lack, so the test skips instead of
    // failing.
    if (RegSetKeyValueA(HKEY_LOCAL_MACHINE, ("Software\\Classes\\" + key).c_str(), nullptr, REG_SZ, "1", 2) !=
        ERROR_SUCCESS)
        GTEST_SKIP() << "the machine's classes cannot be written here";
    EXPECT_EQ(win32_reg_get_int(app_key.c_str(), "theme", 0), 1);
    put("values\\theme", "0");
    EXPECT_EQ(win32_reg_get_int(app_key.c_str(), "theme", 5), 0) << "the user's value comes first";
    // TearDown removes only the per-user key, so the machine's copy is deleted here.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, ("Software\\Classes\\" + app_key).c_str());
}

TEST_F(registry_test, refused_writes_are_logged) {
    trace_lines_c log;
    win32_reg_set_log(&log);
    // Registry key names are limited to 255 characters.
    std::string section(300, 's');
    EXPECT_FALSE(win32_reg_set_recent_path(app_key.c_str(), section.c_str(), "c:\\", 0));
    // The log is detached before the checks, so a failing assertion leaves no pointer to this
    // local for later tests.
    win32_reg_set_log(nullptr);
    EXPECT_EQ(log.error_count, 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Software\\Classes\\" + app_key), std::string::npos) << log.lines[0];
}

}  // namespace
