/*
 * Tests both sides of the vertex input check. A literal mesh format is turned into numbered
 * semantics, written semantics are parsed, and the two are compared. compiled_code builds a
 * container by hand, with a chunk ahead of the input signature, so the reader must follow the
 * offset table rather than assume where the signature starts.
 */
#include "rt/hal/vertex_semantics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(VertexSemantics, FormatElementsAreNumberedPerUsageAndMatchedToInputsWithoutCase) {
    // The engine's 64-byte mesh vertex: a position and five texture coordinates.
    const ozmsdk_format_desc_t mesh[] = {{0, 1, 0, 3}, {0, 2, 0, 2}, {0, 2, 0, 3},
                                         {0, 2, 0, 3}, {0, 2, 0, 3}, {0, 2, 0, 2}};
    std::vector<vertex_semantic_t> format;
    ASSERT_TRUE(vertex_format_semantics(mesh, 6, format));
    // The five texture coordinate elements are numbered 0 to 4 in element order.
    EXPECT_EQ(vertex_semantics_text(format), "POSITION0 TEXCOORD0 TEXCOORD1 TEXCOORD2 TEXCOORD3 TEXCOORD4");

    struct row_t {
        const char* written;
        const char* name;
        uint32_t index;
    };
    const row_t rows[] = {{"TexCoord1", "TEXCOORD", 1},
                          {"NORMAL", "NORMAL", 0},
                          {"Position", "POSITION", 0},
                          {"texcoord12", "TEXCOORD", 12},
                          {"SV_VertexID", "SV_VERTEXID", 0}};
    for (const row_t& row : rows)
        EXPECT_EQ(vertex_semantic_parse(row.written), (vertex_semantic_t{row.name, row.index}));

    const std::vector<vertex_semantic_t> inputs = {
        vertex_semantic_parse("Position"), vertex_semantic_parse("TexCoord0"), vertex_semantic_parse("NORMAL"),
        vertex_semantic_parse("SV_VertexID"), vertex_semantic_parse("TEXCOORD5")};
    // Position and TexCoord0 are carried. SV_VertexID is skipped as a system value. NORMAL0 is
    // missing, and so is TEXCOORD5, since the format stops at TEXCOORD4.
    EXPECT_EQ(vertex_semantics_text(vertex_inputs_missing(inputs, format)), "NORMAL0 TEXCOORD5");

    const ozmsdk_format_desc_t unknown[] = {{0, 1, 0, 3}, {0, 9, 0, 2}};
    // The second element's usage, 9, lies outside 1 to 5.
    EXPECT_FALSE(vertex_format_semantics(unknown, 2, format));
}

// Compiled code as the Direct3D 10 compiler lays it out: the container with
// a chunk before the input signature, then the signature's elements and
// their names.
std::string compiled_code(const std::vector<std::pair<std::string, uint32_t>>& inputs) {
    // Appends in host byte order; the reader copies with memcpy in the same way, so the two agree.
    const auto u32 = [](std::string& to, uint32_t v) { to.append(reinterpret_cast<const char*>(&v), 4); };
    std::string names, signature;
    u32(signature, uint32_t(inputs.size()));
    u32(signature, 8);
    // Name offsets count from the start of the chunk's bytes: past the 8-byte header and 24 bytes
    // for each element.
    const uint32_t names_at = 8 + 24 * uint32_t(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        u32(signature, names_at + uint32_t(names.size()));
        u32(signature, inputs[i].second);
        u32(signature, 0);
        u32(signature, 3);
        u32(signature, uint32_t(i));
        u32(signature, 0x0F0F);
        names += inputs[i].first + '\0';
    }
    signature += names;
    // Sixteen filler bytes stand in the checksum's place; the reader skips them.
    std::string code = "DXBC" + std::string(16, '\x5A');
    u32(code, 1);
    u32(code, 0);  // total size, not read
    u32(code, 2);
    // The header takes 32 bytes and the two offsets take 8 more, so the first chunk starts at 40.
    u32(code, 40);          // a chunk of its own first
    // RDEF takes 4 letters, a 4-byte size and 4 bytes of content, so ISGN starts at 52.
    u32(code, 40 + 8 + 4);  // then the signature
    code += "RDEF";
    u32(code, 4);
    u32(code, 0);
    code += "ISGN";
    u32(code, uint32_t(signature.size()));
    return code + signature;
}

TEST(VertexSemantics, CompiledCodeGivesItsInputSignatureAndTruncatedCodeNone) {
    const std::string code = compiled_code({{"POSITION", 0}, {"TEXCOORD", 1}, {"NORMAL", 0}, {"SV_VertexID", 0}});
    std::vector<vertex_semantic_t> inputs;
    ASSERT_TRUE(vertex_semantics_from_code(code.data(), code.size(), inputs));
    EXPECT_EQ(vertex_semantics_text(inputs), "POSITION0 TEXCOORD1 NORMAL0 SV_VERTEXID0");
    // Cuts at 0 and 20 fail the 32-byte header check. At 52 the ISGN size at byte 56 cannot be
    // read. Any later cut leaves the chunk's size larger than what remains.
    for (size_t cut : {size_t(0), size_t(20), size_t(52), code.size() - 30, code.size() - 1})
        EXPECT_FALSE(vertex_semantics_from_code(code.data(), cut, inputs)) << cut;
    std::string other = code;
    // Renames the chunk at 52, so no chunk is an input signature.
    std::memcpy(other.data() + 52, "OSGN", 4);
    EXPECT_FALSE(vertex_semantics_from_code(other.data(), other.size(), inputs)) << "no input signature";
}

}  // namespace
