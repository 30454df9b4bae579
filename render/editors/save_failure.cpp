#include "render/editors/save_failure.h"

#include <cerrno>
#include <cstring>

str_c save_failure_text(const char* what, const char* path) {
    const char* reason = errno ? std::strerror(errno) : "the file could not be written";
    return str_c("The %s could not be saved to '%s': %s.", what, path, reason);
}
