#include "app/program_end.h"

#include <windows.h>

#include <cstdio>

int32_t lx_end_program(int32_t code, bool work_left) {
    if (!work_left) return code;
    // The streams the program itself writes; never every stream, whose
    // locks the left work may hold inside its write.
    std::fflush(stdout);
    std::fflush(stderr);
    // Not ExitProcess: it still detaches every library once the other
    // threads have ended, running their static destructors and the C
    // runtime's clean-up over state the ended work left half changed, and
    // waiting on any lock it held.
    TerminateProcess(GetCurrentProcess(), UINT(code));
    // Not reached: the call ends this thread with the others.
    return code;
}
