#pragma once
// A team of threads for one parallel job that breaks into tasks, which may
// offer further tasks: a member out of work takes the oldest offer, and a
// thread waiting for a task it offered runs other offers meanwhile. The
// members live as long as the team, so the job's steps start no threads.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "foundation/thread.h"

class task_team_c {
public:
    // A piece of work. Whoever offers it keeps it alive until it has been
    // withdrawn or waited for.
    class task_c {
    public:
        virtual void run() = 0;

    protected:
        task_c() = default;
        ~task_c() = default;

    private:
        friend class task_team_c;
        bool taken = false, done = false;  // under the team's lock
    };

    // Starts threads - 1 members beside the calling thread, none for 1 or
    // less; fewer when the system cannot start them all.
    explicit task_team_c(int32_t threads);
    task_team_c(const task_team_c&) = delete;
    task_team_c& operator=(const task_team_c&) = delete;
    // Ends the members. Every offer has been withdrawn or waited for.
    ~task_team_c();

    // The members and the calling thread.
    int32_t threads() const { return int32_t(members.size()) + 1; }
    void offer(task_c& task);
    // True when no member has taken the task: it is no longer offered and
    // the caller runs it, or not.
    bool withdraw(task_c& task);
    // Returns once the task has run: here when no member took it, else on
    // its taker while this thread runs other offers.
    void wait(task_c& task);
    // As the free run_shares, with the shares after the first offered to
    // the team.
    void run_shares(int32_t total, int32_t shares, const std::function<void(int32_t, int32_t, int32_t)>& part);

private:
    static uintptr_t serve(void* team);
    task_c* take();  // the oldest offer, under the lock; null when none
    void run(task_c& task);  // runs it and tells its waiter

    std::mutex lock;
    std::condition_variable changed;  // an offer made, a task done, the end
    std::vector<task_c*> offers;
    bool ending = false;
    std::vector<thread_handle_t> members;
};
