/*
 * Writes parameter blocks as inic text and reads them back. pblock_key gives each value's
 * statement key, and pvalue_c writes one statement per value that writes(force) admits. pblock_c
 * wraps those statements in a group named after the block plus "Def", opening it only when a first
 * value qualifies, so a block with nothing to write emits nothing. Loading finds that group and
 * lets every value read its own key. The file forms return the result of file_save_c's commit or
 * of parsing.
 */
#include "ui/pblock/pblock_text.h"

#include <cstdio>

#include "foundation/file_save.h"
#include "foundation/inic/inic.h"
#include "foundation/inic/inic_group.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pcustom.h"

str_c pblock_key(const char* name) {
    str_c key("%s", name ? name : "");
    // The c check guards a null buffer; only ASCII A to Z are lowered, so "Open/File" gives
    // "open_file".
    for (char* c = key.data(); c && *c; ++c) {
        if (*c >= 'A' && *c <= 'Z')
            *c = char(*c - 'A' + 'a');
        else if (*c == ' ' || *c == '-' || *c == '.' || *c == '/' || *c == '\\')
            *c = '_';
    }
    return key;
}

void pvalue_c::save_inic(std::FILE* file, const char* indent, bool force) const {
    if (!writes(force)) return;
    // Custom values write their own group under the unconverted name, which is why "Displace"
    // keeps its capital, and a blank line follows.
    if (custom) {
        custom->write_text(custom_data, name ? name : "", file, indent);
        std::fputc('\n', file);
        return;
    }
    str_c key = pblock_key(name);
    switch (value.type()) {
    case PDATA_INT: std::fprintf(file, "%s\t%s %d\n", indent, key.c_str(), value.get_int()); break;
    // %.5f keeps five decimals: 2.5 is written as 2.50000.
    case PDATA_FLOAT: std::fprintf(file, "%s\t%s %.5f\n", indent, key.c_str(), double(value.get_float())); break;
    // Whole: a text holder keeps no more than the reader takes.
    case PDATA_STRING: std::fprintf(file, "%s\t%s \"%s\"\n", indent, key.c_str(), value.text()); break;
    default: break;
    }
}

void pvalue_c::load_inic(const inic_group_c* group) {
    if (!group) return;
    if (custom) {
        custom->read_text(custom_data, name ? name : "", group);
        return;
    }
    str_c key = pblock_key(name);
    // A missing statement resets the value, so a load settles every plain value, not only those
    // present.
    if (!group->get(key.c_str(), 0)) {
        value.set(def);
        return;
    }
    switch (value.type()) {
    case PDATA_INT: value.set_int(group->get_int(key.c_str(), 0)); break;
    case PDATA_FLOAT: value.set_float(group->get_float(key.c_str(), 0)); break;
    case PDATA_STRING:
        // A statement without a quoted text counts as missing.
        if (const char* text = group->get_string(key.c_str(), nullptr))
            value.set_text(text);
        else
            value.set(def);
        break;
    default: break;
    }
}

bool pblock_c::save_inic(std::FILE* file, const char* indent, bool force) const {
    bool written = false;
    for (int32_t i = 0; i < value_count(); ++i) {
        const pvalue_c* v = value(i);
        if (!v->writes(force)) continue;
        // The header is written just before the first qualifying value, so an empty result writes
        // no braces.
        if (!written) std::fprintf(file, "%s%sDef\n%s{\n", indent, name ? name : "", indent);
        written = true;
        v->save_inic(file, indent, force);
    }
    if (written) std::fprintf(file, "%s}\n", indent);
    return written;
}

bool pblock_c::load_inic(const inic_group_c* group) {
    if (!group) return false;
    str_c key("%sDef", name ? name : "");
    const inic_group_c* own = group->get_group(key.c_str(), 0);
    if (!own) return false;
    for (int32_t i = 0; i < value_count(); ++i) value(i)->load_inic(own);
    return true;
}

bool pblock_c::save_inic_file(const char* path, bool force) const {
    file_save_c save(path, true);
    std::FILE* file = save.file();
    if (!file) return false;
    save_inic(file, "", force);
    return save.commit();
}

bool pblock_c::load_inic_file(const char* path) {
    inic_c tree;
    return tree.load(path) && load_inic(&tree.root);
}
