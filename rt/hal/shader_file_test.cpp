#include "rt/hal/shader_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct split_t {
    std::vector<char> buffer;
    hal_shader_texts_t parts;
};

split_t split(const std::string& text) {
    split_t s;
    s.buffer.assign(text.begin(), text.end());
    s.buffer.push_back('\0');
    s.parts = hal_split_shader_text(s.buffer.data(), text.size());
    return s;
}

// Decorations one slash longer than their markers: the stages then begin
// with an empty comment "//", as the engine's shader files are written.
const std::string vertex_marker = "// Vertex Shader //\n" + std::string(20, '/') + "\n";
const std::string geometry_marker = "// Geometry Shader //\n" + std::string(22, '/') + "\n";
const std::string fragment_marker = "// Fragment Shader //\n" + std::string(22, '/') + "\n";

TEST(ShaderFile, SplitsHeaderAndThreeStages) {
    split_t s = split(std::string("sampler2D base;\n") + vertex_marker + "VS\n" + geometry_marker + "GS\n" +
                      fragment_marker + "PS\n");
    EXPECT_STREQ(s.parts.header, "sampler2D base;\n");
    // Each stage starts twice its marker's length past the marker's start.
    EXPECT_STREQ(s.parts.vertex, "//\nVS\n");
    EXPECT_STREQ(s.parts.geometry, "//\nGS\n");
    EXPECT_STREQ(s.parts.fragment, "//\nPS\n");
}

TEST(ShaderFile, TextBeginningWithASlashHasNoHeader) {
    split_t s = split(vertex_marker + "VS\n" + fragment_marker + "PS");
    EXPECT_EQ(s.parts.header, nullptr);
    EXPECT_STREQ(s.parts.vertex, "//\nVS\n");
    EXPECT_EQ(s.parts.geometry, nullptr);
    EXPECT_STREQ(s.parts.fragment, "//\nPS");
}

TEST(ShaderFile, WithoutMarkersTheWholeTextIsHeader) {
    split_t s = split("float4 tint;\n");
    EXPECT_STREQ(s.parts.header, "float4 tint;\n");
    EXPECT_EQ(s.parts.vertex, nullptr);
    EXPECT_EQ(s.parts.fragment, nullptr);
    EXPECT_STREQ(split("").parts.header, "");
    EXPECT_EQ(split("/ comment").parts.header, nullptr);
}

TEST(ShaderFile, StagesCutShortEndAtTheEndOfTheFile) {
    // A marker nearer the end than its own length: the stage is empty and
    // lies at the file's end, not past it.
    const std::string short_files[] = {"h\n// Fragment Shader //", "h\n// Fragment Shader //\n//",
                                       "// Vertex Shader //////"};
    for (const std::string& text : short_files) {
        split_t s = split(text);
        const char* stage = s.parts.fragment ? s.parts.fragment : s.parts.vertex;
        ASSERT_NE(stage, nullptr) << text;
        EXPECT_EQ(stage, s.buffer.data() + text.size()) << text;
        EXPECT_STREQ(stage, "");
    }
}

}  // namespace
