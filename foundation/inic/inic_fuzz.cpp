// Parses arbitrary bytes as an inic memory text, then walks the tree with
// the queries and the writer, so everything a reader may touch is covered.

#include <cstdint>
#include <cstdio>

#include "foundation/inic/inic.h"

namespace {

// Calls every query with each statement's own name, so lookups run against keys that exist. It
// then descends one indent deeper into group values and both if-branches; the answers are thrown
// away.
void walk(const inic_group_c& group, std::FILE* sink, int depth) {
    const float def[3] = {1, 2, 3};
    float vec[3];
    char text[16];
    for (const inic_statement_c* statement : group.statements) {
        statement->write(sink, depth);
        const char* name = statement->name();
        if (name) {
            group.count(name);
            group.get_int(name, 7);
            group.get_float(name, 7);
            group.get_bool(name, true);
            group.get_string(name, "d", text, sizeof text);
            group.get_identifier(name, "d");
            group.get_vec3(name, def, vec);
            group.get_group(name, 1);
        }
        for (int32_t i = 0; i < statement->value_count(); ++i)
            if (statement->value(i)->kind == INIC_GROUP) walk(*statement->value(i)->group, sink, depth + 1);
        if (statement->then_branch) walk(*statement->then_branch->group, sink, depth + 1);
        if (statement->else_branch) walk(*statement->else_branch->group, sink, depth + 1);
    }
    for (int32_t i = 0; i < group.count_string_items(); ++i) group.get_string_item(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Opened once and shared by every input that follows.
    static std::FILE* sink = std::fopen("/dev/null", "w");
    if (size > 1 << 20) return 0;
    vfile_c file;
    // The bytes belong to the fuzzer, so owns_buffer is cleared right after the memory file is
    // created over them.
    file.create("fuzz.inic", int32_t(size), const_cast<uint8_t*>(data), 0644);
    file.owns_buffer = false;
    inic_c tree;
    // The load result is ignored, so a tree left partly built, with unfinished statements, is
    // walked too.
    tree.load(file);
    walk(tree.root, sink, 0);
    return 0;
}
