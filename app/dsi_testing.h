#pragma once
// Test support: a frame-buffer file the reader must refuse, with a reason
// that names the damage.

#include <gtest/gtest.h>

#include <string>

#include "app/dsi.h"
#include "render/frame/frame.h"

inline void expect_dsi_refused(const std::string& path, const char* what, const char* reason) {
    frame_c back;
    dsi_read_info_t info;
    EXPECT_FALSE(dsi_read(back, path.c_str(), &info)) << what;
    EXPECT_NE(std::string(info.error.c_str()).find(reason), std::string::npos) << what << ": " << info.error.c_str();
}
