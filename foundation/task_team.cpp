/*
 * Implements task_team_c with one mutex over the offer list and each task's taken and done flags,
 * and one condition variable for every change. Members loop in serve, taking the oldest offer.
 * wait either runs its task directly when nobody took it, or runs other offers until the task's
 * done flag is set. run_shares splits a range into share tasks on the caller's stack, runs the
 * first itself and waits for the rest.
 */
#include "foundation/task_team.h"

#include <algorithm>

namespace {

// One share of run_shares: calls part with its range [first, end) and its share number.
struct share_task_t final : task_team_c::task_c {
    const std::function<void(int32_t, int32_t, int32_t)>* part = nullptr;
    int32_t first = 0, end = 0, index = 0;
    void run() override { (*part)(first, end, index); }
};

}  // namespace

// With threads 4, members start for k = 1 to 3; a member that cannot be created is skipped.
task_team_c::task_team_c(int32_t threads) {
    for (int32_t k = 1; k < threads; ++k)
        if (thread_handle_t member = create_thread(&serve, this)) members.push_back(member);
}

task_team_c::~task_team_c() {
    {
        const std::lock_guard hold(lock);
        ending = true;
    }
    changed.notify_all();
    for (thread_handle_t member : members) {
        join_thread(member);
        close_thread(member);
    }
}

uintptr_t task_team_c::serve(void* argument) {
    auto& team = *static_cast<task_team_c*>(argument);
    std::unique_lock hold(team.lock);
    for (;;) {
        // Offers are taken before ending is checked, so a member quits only once the list is
        // empty.
        if (task_c* task = team.take()) {
            hold.unlock();
            team.run(*task);
            hold.lock();
        } else if (team.ending) {
            return 0;
        } else {
            team.changed.wait(hold);
        }
    }
}

task_team_c::task_c* task_team_c::take() {
    if (offers.empty()) return nullptr;
    task_c* task = offers.front();
    offers.erase(offers.begin());
    task->taken = true;
    return task;
}

void task_team_c::run(task_c& task) {
    task.run();
    {
        const std::lock_guard hold(lock);
        // done is set under the lock so that wait's check-then-sleep cannot miss this notify.
        task.done = true;
    }
    // The task may be gone by now: only the team is touched.
    changed.notify_all();
}

void task_team_c::offer(task_c& task) {
    {
        const std::lock_guard hold(lock);
        task.taken = false;
        task.done = false;
        offers.push_back(&task);
    }
    changed.notify_all();
}

bool task_team_c::withdraw(task_c& task) {
    const std::lock_guard hold(lock);
    if (task.taken) return false;
    // Usually the newest offer.
    offers.erase(std::find(offers.rbegin(), offers.rend(), &task).base() - 1);
    return true;
}

void task_team_c::wait(task_c& task) {
    if (withdraw(task)) {
        task.run();
        return;
    }
    std::unique_lock hold(lock);
    while (!task.done) {
        // While its task runs elsewhere, this thread takes other offers instead of idling; any
        // completion wakes it to recheck.
        if (task_c* other = take()) {
            hold.unlock();
            run(*other);
            hold.lock();
            continue;
        }
        changed.wait(hold);
    }
}

void task_team_c::run_shares(int32_t total, int32_t shares,
                             const std::function<void(int32_t, int32_t, int32_t)>& part) {
    if (total <= 0) return;
    const int32_t count = share_count(total, shares);
    // The tasks live on this stack, so every offered one is waited for before returning.
    share_task_t tasks[most_shares];
    for (int32_t k = 0; k < count; ++k) {
        tasks[k].part = &part;
        tasks[k].first = share_start(total, k, count);
        tasks[k].end = share_start(total, k + 1, count);
        tasks[k].index = k;
        if (k) offer(tasks[k]);
    }
    tasks[0].run();
    // The last shares are the likeliest still offered.
    for (int32_t k = count - 1; k > 0; --k) wait(tasks[k]);
}
