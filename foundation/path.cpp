/*
 * Splits a path's text into drive, directory, title and extension, rebuilds paths from those
 * parts, rewrites separators and names in place, and compares folder paths by their names.
 * path_split finds the drive (a letter and a colon), then the last separator, then the last dot
 * after it. Each getter and composer splits once and joins some of the parts with str_c
 * formatting. For comparison, take_apart reduces a path to its root and a list of names with "."
 * and ".." resolved. same_root and names_in_common then let path_same_folder and path_relative
 * work on those lists alone, without touching the file system.
 */
#include "foundation/path.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/os.h"

namespace {

// Both kinds count wherever the code runs, so "a\\b" and "a/b" split alike.
bool is_separator(char c) { return c == '/' || c == '\\'; }

// Blank, "-", "." and either separator become "_", so "My Wood-01" gives "my_wood_01"; the
// unsigned cast keeps std::tolower defined for bytes above 127.
char no_path_char(char c) {
    if (c == ' ' || c == '-' || c == '.' || is_separator(c)) return '_';
    return char(std::tolower(static_cast<unsigned char>(c)));
}

// The "%.*s" precision bounds the copy to end - begin characters, so the source needs no
// terminator at end; equal pointers give an empty text.
str_c slice(const char* begin, const char* end) {
    str_c text("%.*s", int(end - begin), begin);
    return text;
}

// A path taken apart by its text: the root (a drive, then one separator
// for a path from the drive's root or two for a network path, whose server
// and share count as its first names) and the names after it, "." left out
// and ".." taking back the name before it (kept when there is none to take,
// dropped at a root).
struct path_names_t {
    std::string drive;
    int32_t separators = 0;  // leading: 0, 1 or 2
    std::vector<std::string> names;
};

// Trace for "c:\\a\\.\\b\\..\\c": drive "c:", one separator, then "a", "b" (popped by ".."), "c",
// giving names {"a", "c"}; a null path reads as empty.
path_names_t take_apart(const char* path) {
    path_names_t parts;
    const char* p = path ? path : "";
    if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        parts.drive.assign(p, 2);
        p += 2;
    }
    // The count is capped at 2, so "\\\\\\x" reads as the same network root as "\\\\x".
    for (; is_separator(*p); ++p) parts.separators = std::min(parts.separators + 1, 2);
    // At a network root the first two names are never taken back by "..".
    const size_t fixed = parts.separators == 2 ? 2 : 0;  // server and share
    while (*p) {
        const char* end = p;
        while (*end && !is_separator(*end)) ++end;
        const std::string name(p, end);
        // "../up" keeps {"..", "up"}; "a/../.." ends with one "..", because a kept ".." is never
        // popped; in "/.." the ".." is dropped.
        if (name == "..") {
            if (parts.names.size() > fixed && parts.names.back() != "..")
                parts.names.pop_back();
            else if (!parts.separators)
                parts.names.push_back(name);
        } else if (name != "." && !name.empty()) {
            parts.names.push_back(name);
        }
        // Skips the whole run after the name, so "a//b" gives the same names as "a/b".
        for (p = end; is_separator(*p); ++p) {}
    }
    return parts;
}

// Roots match on the same separator count and, when there is a drive, the same letter in either
// case: "C:\\" matches "c:/", but not "\\" or "c:".
bool same_root(const path_names_t& a, const path_names_t& b) {
    return a.separators == b.separators && a.drive.size() == b.drive.size() &&
           (a.drive.empty() || std::tolower(static_cast<unsigned char>(a.drive[0])) ==
                                   std::tolower(static_cast<unsigned char>(b.drive[0])));
}

// Stops at the first pair os_file_names_equal calls different, or at the end of the shorter list.
size_t names_in_common(const path_names_t& a, const path_names_t& b) {
    size_t n = 0;
    while (n < a.names.size() && n < b.names.size() && os_file_names_equal(a.names[n].c_str(), b.names[n].c_str()))
        ++n;
    return n;
}

}  // namespace

// The directory runs from after the drive up to and including the last separator; with no
// separator it is empty and the whole rest is the file name.
path_parts_t path_split(const char* path) {
    path_parts_t parts;
    const char* p = path;
    if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        parts.drive = slice(p, p + 2);
        p += 2;
    }
    const char* name = p;
    for (const char* c = p; *c; ++c)
        if (is_separator(*c)) name = c + 1;
    const char* end = name + std::strlen(name);
    // The dot is looked for only after the last separator, so "dir.x/name" has no extension and
    // ".hidden" has an empty title.
    const char* dot = std::strrchr(name, '.');
    if (!dot) dot = end;
    parts.directory = slice(p, name);
    parts.title = slice(name, dot);
    parts.extension = slice(dot, end);
    return parts;
}

str_c path_get_drive(const char* path) { return path_split(path).drive; }

str_c path_get_directory(const char* path) {
    path_parts_t parts = path_split(path);
    return str_c("%s%s", parts.drive.c_str(), parts.directory.c_str());
}

str_c path_get_filename(const char* path) {
    path_parts_t parts = path_split(path);
    return str_c("%s%s", parts.title.c_str(), parts.extension.c_str());
}

str_c path_get_title(const char* path) { return path_split(path).title; }

str_c path_get_extension(const char* path) { return path_split(path).extension; }

str_c path_add_suffix(const char* path, const char* suffix) {
    path_parts_t parts = path_split(path);
    return str_c("%s%s%s%s%s", parts.drive.c_str(), parts.directory.c_str(), parts.title.c_str(), suffix,
                 parts.extension.c_str());
}

str_c path_switch_extension(const char* path, const char* extension) {
    path_parts_t parts = path_split(path);
    // The old extension is replaced whole and no dot is added: "scene.lvx" with ".zip" gives
    // "scene.zip".
    return str_c("%s%s%s%s", parts.drive.c_str(), parts.directory.c_str(), parts.title.c_str(), extension);
}

str_c path_switch_filename(const char* path, const char* filename) {
    path_parts_t parts = path_split(path);
    return str_c("%s%s%s", parts.drive.c_str(), parts.directory.c_str(), filename);
}

// The write pointer never passes the read pointer, so the text only shrinks and fits in place.
void path_to_separator(char* path, char separator) {
    char* out = path;
    for (const char* in = path; *in; ++in) {
        if (is_separator(*in)) {
            // A run collapses, but the first two characters may both stay.
            if (out - path > 1 && is_separator(out[-1])) continue;
            *out++ = separator;
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
}

void path_to_active_os(char* path) {
#ifdef _WIN32
    path_to_separator(path, '\\');
#else
    path_to_separator(path, '/');
#endif
}

void path_to_unix(char* path) { path_to_separator(path, '/'); }

void path_to_no_path(char* path) {
    for (char* c = path; *c; ++c) *c = no_path_char(*c);
}

// path_split returns owned texts, so writing into path cannot disturb the title and extension
// being read, and the two together are never longer than the path.
void path_to_clean_name(char* path) {
    path_parts_t parts = path_split(path);
    char* out = path;
    for (const char* c = parts.title.c_str(); *c; ++c) *out++ = no_path_char(*c);
    std::strcpy(out, parts.extension.c_str());
}

// A folder and its subfolder differ here, because the name counts must also match.
bool path_same_folder(const char* a, const char* b) {
    const path_names_t x = take_apart(a), y = take_apart(b);
    return same_root(x, y) && x.names.size() == y.names.size() && names_in_common(x, y) == x.names.size();
}

bool path_relative(const char* file, const char* folder, str_c& out) {
    const path_names_t target = take_apart(file), from = take_apart(folder);
    if (!same_root(target, from)) return false;
    const size_t common = names_in_common(target, from);
    // Another server or share, or a climb from above the start.
    if ((from.separators == 2 && common < 2) ||
        std::find(from.names.begin() + std::ptrdiff_t(common), from.names.end(), "..") != from.names.end())
        return false;
    // One "../" for each folder name past the common part, then the file's remaining names;
    // "C:\\elsewhere\\deep\\down" shares no names with "C:\\work\\scene\\maps\\wood.png", giving
    // "../../../work/scene/maps/wood.png".
    std::string relative;
    for (size_t i = common; i < from.names.size(); ++i) relative += "../";
    for (size_t i = common; i < target.names.size(); ++i) relative += target.names[i] + "/";
    if (!relative.empty()) relative.pop_back();
    out.set(relative.c_str());
    // Built with "/" and only then turned to the running system's separator; an empty result, when
    // file and folder have the same names, is left as it is.
    if (!out.empty()) path_to_active_os(out.data());
    return true;
}
