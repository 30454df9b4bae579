#include "foundation/files.h"

#include "foundation/os.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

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
    bool readable = !std::ferror(file);
    std::fclose(file);
    return readable;
}

list_c* dir_list(const char* pattern, bool directories) {
    auto* list = new list_c(int32_t(sizeof(char*)));
    for (const os_dir_entry_t& entry : os_find_files(pattern)) {
        if (entry.directory != directories) continue;
        char* name = static_cast<char*>(std::malloc(entry.name.size() + 1));
        if (!name) throw std::bad_alloc();
        std::memcpy(name, entry.name.c_str(), entry.name.size() + 1);
        list->add(&name);
    }
    return list;
}

void str_list_free(list_c* list) {
    if (!list) return;
    for (list_node_t* node = list->first; node; node = node->next) std::free(*static_cast<char**>(node->data));
    delete list;
}
