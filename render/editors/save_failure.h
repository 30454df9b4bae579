#pragma once
// The words an editor shows when a file it writes cannot be written: what,
// where, and the system's reason.

#include "foundation/str.h"

// "The <what> could not be saved to '<path>': <reason>." The reason is the
// C library's for errno, which the caller clears before the write; without
// one, that the file could not be written.
str_c save_failure_text(const char* what, const char* path);
