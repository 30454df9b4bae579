#include "foundation/task_team.h"
#include "testing/hang_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Every index in exactly one share, shares consecutive and numbered from 0,
// as many as asked for but never more than there are indices, on teams with
// and without members.
TEST(TaskTeam, RunSharesCoversEveryIndexOnce) {
    const struct {
        int32_t total, shares, expected_shares;
    } cases[] = {{10, 3, 3}, {5, 8, 5}, {1000, 1, 1}, {7, 0, 1}, {100, 200, 64}, {0, 4, 0}};
    for (int32_t threads : {1, 4}) {
        task_team_c team(threads);
        for (const auto& c : cases) {
            std::vector<std::atomic<int32_t>> seen(size_t(c.total));
            std::vector<std::atomic<int32_t>> firsts(64), ends(64);
            std::atomic<int32_t> shares{0};
            team.run_shares(c.total, c.shares, [&](int32_t first, int32_t end, int32_t share) {
                ++shares;
                firsts[size_t(share)] = first;
                ends[size_t(share)] = end;
                for (int32_t i = first; i < end; ++i) ++seen[size_t(i)];
            });
            EXPECT_EQ(shares, c.expected_shares) << c.total << " over " << c.shares << " on " << threads;
            for (int32_t i = 0; i < c.total; ++i) EXPECT_EQ(seen[size_t(i)], 1) << i;
            for (int32_t k = 1; k < c.expected_shares; ++k) EXPECT_EQ(firsts[size_t(k)], ends[size_t(k - 1)]) << k;
        }
    }
}

struct flag_task_t final : task_team_c::task_c {
    std::atomic<bool> ran{false};
    std::thread::id on;
    void run() override {
        on = std::this_thread::get_id();
        ran = true;
    }
};

// A member takes an offer nobody waits for; without members the offer stays
// until its offerer withdraws it.
TEST(TaskTeam, MembersTakeOffersAndAloneTheCallerRunsThem) {
    {
        task_team_c team(2);
        ASSERT_EQ(team.threads(), 2);
        flag_task_t task;
        team.offer(task);
        const auto give_up = std::chrono::steady_clock::now() + hang_guard_left();
        while (!task.ran && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
        ASSERT_TRUE(task.ran);
        EXPECT_FALSE(team.withdraw(task));
        team.wait(task);
        EXPECT_NE(task.on, std::this_thread::get_id());
    }
    task_team_c alone(1);
    EXPECT_EQ(alone.threads(), 1);
    flag_task_t task;
    alone.offer(task);
    EXPECT_TRUE(alone.withdraw(task));
    EXPECT_FALSE(task.ran);
    alone.offer(task);
    alone.wait(task);
    EXPECT_TRUE(task.ran);
    EXPECT_EQ(task.on, std::this_thread::get_id());
}

// Tasks that offer half of their work and wait for it, as a tree build
// does: every leaf runs once, whoever takes what, and nothing is left
// waiting.
struct range_task_t final : task_team_c::task_c {
    task_team_c& team;
    std::vector<std::atomic<int32_t>>& seen;
    int32_t first, end;
    range_task_t(task_team_c& of, std::vector<std::atomic<int32_t>>& leaves, int32_t from, int32_t to)
        : team(of), seen(leaves), first(from), end(to) {}
    void run() override {
        if (end - first == 1) {
            ++seen[size_t(first)];
            return;
        }
        const int32_t middle = first + (end - first) / 2;
        range_task_t upper(team, seen, middle, end);
        team.offer(upper);
        range_task_t(team, seen, first, middle).run();
        team.wait(upper);
    }
};

TEST(TaskTeam, NestedOffersRunEveryLeafOnce) {
    for (int32_t threads : {1, 3, 8}) {
        task_team_c team(threads);
        constexpr int32_t leaves = 5000;
        std::vector<std::atomic<int32_t>> seen(leaves);
        range_task_t(team, seen, 0, leaves).run();
        int32_t wrong = 0;
        for (const auto& s : seen) wrong += s != 1;
        EXPECT_EQ(wrong, 0) << threads << " threads";
    }
}

}  // namespace
