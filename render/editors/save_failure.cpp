/*
 * Builds the text an editor shows when a file cannot be written, with a generic reason as
 * fallback.
 */
#include "render/editors/save_failure.h"

str_c save_failure_text(const char* what, const char* path, const char* reason) {
    return str_c("The %s could not be saved to '%s': %s.", what, path,
                 reason && *reason ? reason : "the file could not be written");
}
