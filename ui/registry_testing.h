#pragma once
// Test support: an application key of its own for each test, removed again
// from the per-user classes afterwards.

#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

class registry_test : public ::testing::Test {
protected:
    void SetUp() override {
        app_key = "Quorvane.LVXTest." + std::to_string(GetCurrentProcessId()) + "." +
                  std::to_string(std::random_device{}());
    }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\Classes\\" + app_key).c_str()); }

    // Writes the default value of a key below the application key as the
    // per-user classes hold it.
    void put(const std::string& subkey, const std::string& text) {
        std::string key = "Software\\Classes\\" + app_key + "\\" + subkey;
        ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), nullptr, REG_SZ, text.c_str(),
                                  DWORD(text.size() + 1)),
                  ERROR_SUCCESS);
    }
    // The default value of a key below the application key in the per-user
    // classes (which Windows shows first under HKEY_CLASSES_ROOT; Wine does
    // not merge them), or "<missing>".
    std::string get(const std::string& subkey) {
        char text[2048];
        DWORD size = sizeof text;
        std::string key = "Software\\Classes\\" + app_key + "\\" + subkey;
        if (RegGetValueA(HKEY_CURRENT_USER, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, text, &size) !=
            ERROR_SUCCESS)
            return "<missing>";
        return text;
    }

    std::string app_key;
};
