/*
 * Implements pblocky_c's operations over its blocks. Each loop runs over blocks_in_use, which
 * clamps block_count into 0..max_blocks so that a subclass's count cannot index past the blocks
 * array. The destructor deletes every panel and automation slot and sets it to null. save_inic
 * writes the object header, then each block's group one tab deeper.
 */
#include "ui/pblock/pblocky.h"

#include <algorithm>

#include "foundation/str.h"

pblocky_c::~pblocky_c() {
    for (ppanel_c*& panel : panels) {
        delete panel;
        panel = nullptr;
    }
    for (ppanel_c*& panel : automation) {
        delete panel;
        panel = nullptr;
    }
}

// For example a count of 12 gives 10 and -1 gives 0.
int32_t pblocky_c::blocks_in_use() const { return std::clamp(block_count(), 0, max_blocks); }

void pblocky_c::reset() {
    for (int32_t i = 0; i < blocks_in_use(); ++i) blocks[i].reset();
}

void pblocky_c::copy_values(const pblocky_c& other) {
    // Only the blocks that both objects use are copied.
    int32_t n = std::min(blocks_in_use(), other.blocks_in_use());
    for (int32_t i = 0; i < n; ++i) blocks[i].copy_values(other.blocks[i]);
}

bool pblocky_c::save_inic(std::FILE* file, const char* group_name, const char* indent, bool close) const {
    const char* type = type_name(type_id());
    std::fprintf(file, "%s%s\n%s{\n%s\ttype %s\n\n", indent, group_name ? group_name : "", indent, indent, type ? type : "");
    str_c inner("%s\t", indent);
    int32_t n = blocks_in_use();
    for (int32_t i = 0; i < n; ++i)
        if (blocks[i].save_inic(file, inner.c_str(), false) && i + 1 < n) std::fputc('\n', file);
    if (close) std::fprintf(file, "%s}\n\n", indent);
    return true;
}

bool pblocky_c::load_inic(const inic_group_c* group) {
    // Every block gets the same group and finds its own "Def" subgroup; the result is true whether
    // or not any block found one.
    for (int32_t i = 0; i < blocks_in_use(); ++i) blocks[i].load_inic(group);
    return true;
}
