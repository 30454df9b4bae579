#include "foundation/thread.h"

#include <chrono>
#include <system_error>
#include <thread>

struct thread_s {
    std::thread thread;
};

thread_handle_t create_thread(thread_entry_t entry, void* argument) {
    auto* handle = new thread_s;
    try {
        handle->thread = std::thread([entry, argument] { entry(argument); });
    } catch (const std::system_error&) {
        delete handle;
        return nullptr;
    }
    return handle;
}

void join_thread(thread_handle_t thread) {
    if (thread && thread->thread.joinable()) thread->thread.join();
}

void close_thread(thread_handle_t thread) {
    if (!thread) return;
    if (thread->thread.joinable()) thread->thread.detach();
    delete thread;
}

void sleep_ms(int32_t milliseconds) {
    // Zero gives up the rest of the time slice, as the system sleep does.
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    else
        std::this_thread::yield();
}
