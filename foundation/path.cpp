#include "foundation/path.h"

#include <cctype>
#include <cstring>

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

char no_path_char(char c) {
    if (c == ' ' || c == '-' || c == '.' || is_separator(c)) return '_';
    return char(std::tolower(static_cast<unsigned char>(c)));
}

str_c slice(const char* begin, const char* end) {
    str_c text("%.*s", int(end - begin), begin);
    return text;
}

}  // namespace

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
    return str_c("%s%s%s%s", parts.drive.c_str(), parts.directory.c_str(), parts.title.c_str(), extension);
}

str_c path_switch_filename(const char* path, const char* filename) {
    path_parts_t parts = path_split(path);
    return str_c("%s%s%s", parts.drive.c_str(), parts.directory.c_str(), filename);
}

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

void path_to_clean_name(char* path) {
    path_parts_t parts = path_split(path);
    char* out = path;
    for (const char* c = parts.title.c_str(); *c; ++c) *out++ = no_path_char(*c);
    std::strcpy(out, parts.extension.c_str());
}
