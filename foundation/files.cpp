/*
 * Wraps the os layer and the C and C++ file libraries for the rest of the program: shell
 * launching, making and changing directories, and probing whether and why a file cannot be read.
 * dir_list builds a list whose nodes each hold a malloc'd char*, and str_list_free frees those
 * texts node by node before deleting the list, so every dir_list result has to end there.
 */
#include "foundation/files.h"

#include "foundation/fs_path.h"
#include "foundation/os.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

void shell_execute(void* window, const char* verb, const char* file, const char* parameters, bool hidden) {
    os_shell_execute(window, verb, file, parameters, hidden);
}

bool path_mkdir(const char* path) { return os_make_directories(path); }

int path_chdir(const char* path) { return os_chdir(path); }

bool file_exists(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    // POSIX opens a directory too; only reading tells it apart.
    std::fgetc(file);
    // A read error marks the handle as unusable, while reaching end of file is no error, so an
    // empty file still counts as existing.
    bool readable = !std::ferror(file);
    std::fclose(file);
    return readable;
}

str_c file_read_problem(const char* path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(fs_path(path), error);
    if (status.type() == std::filesystem::file_type::not_found) return str_c("the file does not exist");
    if (std::filesystem::is_directory(status)) return str_c("it is a folder");
    // errno is cleared so that a failed open which sets no errno gives the message without a
    // reason.
    errno = 0;
    if (std::FILE* file = std::fopen(path, "rb")) {
        std::fclose(file);
        return str_c("the file could not be read");
    }
    if (errno == 0) return str_c("the file could not be read");
    return str_c("the file could not be read (%s)", std::strerror(errno));
}

list_c* dir_list(const char* pattern, bool directories) {
    auto* list = new list_c(int32_t(sizeof(char*)));
    for (const os_dir_entry_t& entry : os_find_files(pattern)) {
        if (entry.directory != directories) continue;
        char* name = static_cast<char*>(std::malloc(entry.name.size() + 1));
        if (!name) throw std::bad_alloc();
        std::memcpy(name, entry.name.c_str(), entry.name.size() + 1);
        // Each node holds the char* itself, which is how str_list_free reads it back from
        // node->data.
        list->add(&name);
    }
    return list;
}

void str_list_free(list_c* list) {
    if (!list) return;
    for (list_node_t* node = list->first; node; node = node->next) std::free(*static_cast<char**>(node->data));
    delete list;
}
