#include "testing/thread_stacks.h"

#include <windows.h>

#include <cxxabi.h>
#include <dbghelp.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr size_t most_frames = 64;

// A thread's stack as read while the thread stood still.
struct thread_stack_t {
    DWORD id = 0;
    DWORD error = 0;  // why it could not be read; 0: read
    size_t frames = 0;
    DWORD64 frame[most_frames];
};

// The threads of this process but the calling one.
std::vector<thread_stack_t> other_threads() {
    std::vector<thread_stack_t> threads;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return threads;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId() && entry.th32ThreadID != GetCurrentThreadId()) {
            threads.emplace_back().id = entry.th32ThreadID;
        }
    }
    CloseHandle(snapshot);
    return threads;
}

// Walks the stack from a thread's context. It allocates nothing: it runs
// while the other threads are suspended, and one of them may hold the heap's
// lock.
void walk(CONTEXT context, thread_stack_t& stack) {
#ifdef _WIN64
    while (stack.frames < most_frames && context.Rip) {
        stack.frame[stack.frames++] = context.Rip;
        DWORD64 base = 0;
        PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &base, nullptr);
        const DWORD64 below = context.Rsp;
        if (function) {
            void* handler_data = nullptr;
            DWORD64 establisher = 0;
            RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, context.Rip, function, &context, &handler_data, &establisher,
                             nullptr);
        } else if (stack.frames == 1) {
            // A leaf function (no unwind data): its return address is on top
            // of the stack. Further out a frame without unwind data cannot
            // be stepped over.
            context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
            context.Rsp += 8;
        } else {
            break;
        }
        // A stack that does not grow outwards is not one to follow.
        if (context.Rsp <= below) break;
    }
#else
    stack.frame[stack.frames++] = context.Eip;
#endif
}

// Reads the stacks of all the threads, each suspended until all are read.
void read_stacks(std::vector<thread_stack_t>& threads) {
    std::vector<HANDLE> suspended(threads.size(), nullptr);
    for (size_t i = 0; i < threads.size(); ++i) {
        const HANDLE thread =
            OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, threads[i].id);
        if (!thread) {
            threads[i].error = GetLastError();
        } else if (SuspendThread(thread) == DWORD(-1)) {
            threads[i].error = GetLastError();
            CloseHandle(thread);
        } else {
            suspended[i] = thread;
        }
    }
    for (size_t i = 0; i < threads.size(); ++i) {
        if (!suspended[i]) continue;
        CONTEXT context{};
        context.ContextFlags = CONTEXT_FULL;
        if (GetThreadContext(suspended[i], &context)) {
            walk(context, threads[i]);
        } else {
            threads[i].error = GetLastError();
        }
    }
    for (HANDLE thread : suspended) {
        if (!thread) continue;
        ResumeThread(thread);
        CloseHandle(thread);
    }
}

// The file name of the module holding the address, and the address's offset
// in it; an empty name when no module holds it.
std::string module_of(DWORD64 address, DWORD64& offset) {
    HMODULE module = nullptr;
    char path[MAX_PATH] = "";
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(uintptr_t(address)), &module) ||
        !GetModuleFileNameA(module, path, sizeof path)) {
        offset = address;
        return {};
    }
    offset = address - DWORD64(uintptr_t(module));
    const std::string name = path;
    return name.substr(name.find_last_of("\\/") + 1);
}

// The name of the function holding the address, demangled; empty when the
// symbols have none.
std::string function_at(DWORD64 address) {
    alignas(SYMBOL_INFO) char buffer[sizeof(SYMBOL_INFO) + MAX_SYM_NAME];
    SYMBOL_INFO* symbol = reinterpret_cast<SYMBOL_INFO*>(buffer);
    symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol->MaxNameLen = MAX_SYM_NAME;
    DWORD64 displacement = 0;
    if (!SymFromAddr(GetCurrentProcess(), address, &displacement, symbol)) return {};
    std::string name(symbol->Name, symbol->NameLen);
    int status = 0;
    if (char* demangled = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status)) {
        name = demangled;
        std::free(demangled);
    }
    return name;
}

}  // namespace

void print_thread_stacks(std::FILE* out) {
    std::vector<thread_stack_t> threads = other_threads();
    read_stacks(threads);
    SymSetOptions(SymGetOptions() | SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS);
    const bool symbols = SymInitialize(GetCurrentProcess(), nullptr, TRUE);
    for (const thread_stack_t& stack : threads) {
        if (stack.error) {
            std::fprintf(out, "thread %lu: its stack could not be read (error %lu)\n", stack.id, stack.error);
            continue;
        }
        std::fprintf(out, "thread %lu:\n", stack.id);
        for (size_t i = 0; i < stack.frames; ++i) {
            DWORD64 offset = 0;
            const std::string module = module_of(stack.frame[i], offset);
            // A caller's frame holds the return address, which may be the
            // start of the next function: the call is the byte before.
            const std::string function = symbols ? function_at(stack.frame[i] - (i > 0)) : std::string();
            std::fprintf(out, "  #%zu %s+0x%llx %s\n", i, module.empty() ? "?" : module.c_str(),
                         (unsigned long long)offset, function.c_str());
        }
        std::fflush(out);
    }
    if (symbols) SymCleanup(GetCurrentProcess());
}
