#pragma once
// The words an editor shows when a file it writes cannot be written: what,
// where, and the system's reason.

#include "foundation/str.h"

// "The <what> could not be saved to '<path>': <reason>." The reason is the
// save's (with the system's words); without one, that the file could not be
// written.
str_c save_failure_text(const char* what, const char* path, const char* reason);
