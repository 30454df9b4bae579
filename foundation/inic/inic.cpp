/*
 * Loads an inic text from a path or from a memory file into root through inic_parse, and saves
 * root's statements as text through a file_save_c whose commit gives the result.
 */
#include "foundation/file_save.h"
#include "foundation/inic/inic.h"

#include <cstdio>

#include "foundation/files.h"
#include "foundation/inic/inic_parser.h"

bool inic_c::load(const char* path, trace_c* trace) {
    vfile_c file;
    // When the file cannot be read, the cause comes from file_read_problem for the same path and
    // nothing is parsed.
    if (!file.load(path, 0)) {
        if (trace) trace->error("cannot read \"%s\": %s", path, file_read_problem(path).c_str());
        return false;
    }
    return load(file, trace);
}

bool inic_c::load(const vfile_c& file, trace_c* trace, INIC_INCLUDES includes) {
    // inic_parse answers 0 only when the whole text parsed; any other answer is a failed load.
    return inic_parse(&root, file.get_path(), file.get_buf(), file.get_size(), trace, includes) == 0;
}

bool inic_c::save(const char* path, bool spaced) const {
    file_save_c save(path, true);
    std::FILE* file = save.file();
    if (!file) return false;
    // Every root statement is written at indent 0, then its line end or the empty line that
    // spacing adds.
    for (const inic_statement_c* statement : root.statements) {
        statement->write(file, 0);
        std::fputs(spaced ? "\n\n" : "\n", file);
    }
    return save.commit();
}
