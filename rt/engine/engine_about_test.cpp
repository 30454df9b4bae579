#include "rt/engine/engine_about.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TEST(EngineAbout, LinesNameTheApplicationTheEngineAndTheRelease) {
    const std::array<str_c, 5> lines = engine_about_lines("Viewer", "Dec 13 2026");
    EXPECT_STREQ(lines[0].c_str(), "Viewer - Build: [Dec 13 2026]");
    // The engine's own line carries the day its library was compiled, in
    // the compiler's "Mmm dd yyyy" form; this test may be compiled on
    // another day.
    EXPECT_TRUE(std::regex_match(
        lines[1].c_str(),
        std::regex(R"(OZM engine - Build: \[(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] [0-9]{4}\])")))
        << lines[1].c_str();
    EXPECT_STREQ(lines[2].c_str(), sizeof(void*) == 8 ? "Release name - Quorvane OZM vBeta2.0 (x64)"
                                                      : "Release name - Quorvane OZM vBeta2.0 (x86)");
    // Texts are shown as they are, never used as formats.
    EXPECT_STREQ(engine_about_lines("100%s", nullptr)[0].c_str(), "100%s - Build: []");
}

}  // namespace
