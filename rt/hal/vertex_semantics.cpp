/*
 * Maps vertex format elements to semantic names, parses semantics as programs write them, finds
 * the inputs a format lacks, and reads the input signature out of compiled Direct3D 10 code. The
 * format side numbers elements per usage through vertex_format_semantics. The code side parses
 * each signature name through vertex_semantic_parse and then takes the signature's own index. Both
 * lists then meet in vertex_inputs_missing, and vertex_semantics_text renders the result.
 */
#include "rt/hal/vertex_semantics.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "rt/hal/hal.h"

const char* vertex_usage_semantic(int32_t usage) {
    static const char* const names[] = {"POSITION", "TEXCOORD", "NORMAL", "TANGENT", "BINORMAL"};
    // Usage 1 gives "POSITION" and 5 gives "BINORMAL"; 0, negative values and 6 or more give null.
    return usage >= 1 && usage <= 5 ? names[usage - 1] : nullptr;
}

bool vertex_format_semantics(const ozmsdk_format_desc_t* elements, int32_t count, std::vector<vertex_semantic_t>& out) {
    out.clear();
    // Indexed by usage, so it needs six entries for usage 5; entry 0 is never used, since usage 0
    // is rejected first. For example, usages 1, 2, 2 give POSITION0, TEXCOORD0, TEXCOORD1.
    uint32_t seen[6] = {};
    for (int32_t i = 0; i < count; ++i) {
        const char* name = vertex_usage_semantic(elements[i].usage);
        // out keeps the semantics of the elements before the unknown one.
        if (!name) return false;
        out.push_back({name, seen[elements[i].usage]++});
    }
    return true;
}

bool vertex_format_valid(const ozmsdk_format_desc_t* elements, int32_t count) {
    // A null pointer or a count outside 1 to 32 is rejected before any element is read.
    if (!elements || count < 1 || count > 32) return false;
    for (int32_t i = 0; i < count; ++i) {
        const ozmsdk_format_desc_t& e = elements[i];
        // Type 0 takes any component count; types 1 and 2 take any count but 3; every other type
        // is refused.
        const bool typed = e.type == 0 || ((e.type == 1 || e.type == 2) && e.count != 3);
        if (!vertex_usage_semantic(e.usage) || e.stream < 0 || e.stream >= hal_max_streams || e.count < 1 ||
            e.count > 4 || !typed)
            return false;
    }
    return true;
}

vertex_semantic_t vertex_semantic_parse(const std::string& text) {
    // Walks back over trailing digits. "texcoord12" leaves digits at 8, giving name "TEXCOORD" and
    // index 12; "SV_VertexID" has none, so its index stays 0.
    size_t digits = text.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
    vertex_semantic_t semantic;
    semantic.name = text.substr(0, digits);
    for (char& c : semantic.name) c = char(std::toupper(static_cast<unsigned char>(c)));
    // Nine digits at most: a longer number is no register of any device.
    if (digits < text.size() && text.size() - digits <= 9) semantic.index = uint32_t(std::stoul(text.substr(digits)));
    return semantic;
}

// rfind from position 0 tests for a prefix; the test is case-sensitive, which works because parsed
// names are upper case.
bool vertex_semantic_is_system(const vertex_semantic_t& semantic) { return semantic.name.rfind("SV_", 0) == 0; }

std::vector<vertex_semantic_t> vertex_inputs_missing(const std::vector<vertex_semantic_t>& inputs,
                                                     const std::vector<vertex_semantic_t>& format) {
    std::vector<vertex_semantic_t> missing;
    // Inputs match only on equal name and index, so TEXCOORD5 is missing from a format that stops
    // at TEXCOORD4. The inputs' order and any duplicates are kept.
    for (const vertex_semantic_t& input : inputs)
        if (!vertex_semantic_is_system(input) && std::find(format.begin(), format.end(), input) == format.end())
            missing.push_back(input);
    return missing;
}

std::string vertex_semantics_text(const std::vector<vertex_semantic_t>& semantics) {
    std::string text;
    // A space goes before every entry but the first: {NORMAL 0, TEXCOORD 5} gives "NORMAL0
    // TEXCOORD5".
    for (const vertex_semantic_t& s : semantics) text += (text.empty() ? "" : " ") + s.name + std::to_string(s.index);
    return text;
}

namespace {

bool read_u32(const uint8_t* bytes, size_t size, size_t at, uint32_t& value) {
    // Compares at with size before subtracting, so size - at cannot wrap; at == size fails.
    if (at > size || size - at < 4) return false;
    std::memcpy(&value, bytes + at, 4);
    return true;
}

}  // namespace

// The container: "DXBC", a 16-byte checksum, version, total size, the chunk
// count and each chunk's offset; a chunk is its four letters, its size and
// its bytes. The signature: element count, a constant 8, then 24 bytes an
// element (name offset from the chunk's bytes, semantic index, system
// value, component type, register, masks).
bool vertex_semantics_from_code(const void* code, size_t size, std::vector<vertex_semantic_t>& out) {
    out.clear();
    const uint8_t* bytes = static_cast<const uint8_t*>(code);
    uint32_t chunks = 0;
    // Thirty-two bytes cover the magic, checksum, version, total size and the chunk count at byte
    // 28.
    if (!bytes || size < 32 || std::memcmp(bytes, "DXBC", 4) != 0 || !read_u32(bytes, size, 28, chunks)) return false;
    for (uint32_t c = 0; c < chunks; ++c) {
        uint32_t offset = 0, chunk_size = 0, count = 0;
        // The offset table starts at byte 32. A chunk's size sits 4 bytes past its offset.
        if (!read_u32(bytes, size, 32 + size_t(c) * 4, offset) ||
            !read_u32(bytes, size, size_t(offset) + 4, chunk_size))
            return false;
        // The size read above proved that offset + 8 <= size, so these four letters lie inside the
        // code.
        if (std::memcmp(bytes + offset, "ISGN", 4) != 0) continue;
        const size_t start = size_t(offset) + 8;
        // start <= size follows from the read above, so size - start does not wrap. The count
        // bound keeps every 24-byte element inside the chunk.
        if (chunk_size < 8 || chunk_size > size - start || !read_u32(bytes, size, start, count) ||
            count > (chunk_size - 8) / 24)
            return false;
        const uint8_t* chunk = bytes + start;
        for (uint32_t e = 0; e < count; ++e) {
            uint32_t name = 0, index = 0;
            // These reads are bounded by the count check above, so their results are not tested.
            // The name and index fields sit 8 and 12 bytes into each element, after the 8-byte
            // header.
            read_u32(chunk, chunk_size, 8 + size_t(e) * 24, name);
            read_u32(chunk, chunk_size, 12 + size_t(e) * 24, index);
            // A NUL must lie inside the chunk, so parsing never reads past it; a name offset at or
            // past the chunk's end fails.
            const void* end = name < chunk_size ? std::memchr(chunk + name, 0, chunk_size - name) : nullptr;
            if (!end) return false;
            vertex_semantic_t semantic = vertex_semantic_parse(reinterpret_cast<const char*>(chunk + name));
            // The signature's index replaces any number parsed from the name.
            semantic.index = index;
            out.push_back(semantic);
        }
        // The first ISGN chunk ends the search. Chunks before it are skipped, and when there is no
        // ISGN chunk the result is false.
        return true;
    }
    return false;
}
