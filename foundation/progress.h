#pragma once
// How far a long piece of work has come: the thread doing it counts, any
// thread reads. The unit is the work's own (bytes, objects); a total of 0
// says that the work cannot tell how much there is. Any thread may ask the
// work to give up (cancel); the work looks between its pieces and returns
// as though it had failed, leaving whatever it would have replaced as it
// was.

#include <algorithm>
#include <atomic>
#include <cstdint>

class progress_c {
public:
    progress_c() = default;
    progress_c(const progress_c&) = delete;
    progress_c& operator=(const progress_c&) = delete;
    virtual ~progress_c() = default;

    // From nothing done, of that much in all.
    void begin(int64_t whole) {
        done_count.store(0, std::memory_order_relaxed);
        whole_count.store(std::max<int64_t>(whole, 0), std::memory_order_relaxed);
        moved();
    }
    void add(int64_t amount) {
        done_count.fetch_add(amount, std::memory_order_relaxed);
        moved();
    }

    int64_t done() const { return done_count.load(std::memory_order_relaxed); }
    int64_t total() const { return whole_count.load(std::memory_order_relaxed); }
    // Done in percent of the total, 0..100; -1 without a total.
    int32_t percent() const {
        const int64_t whole = total();
        if (whole <= 0) return -1;
        const int64_t part = std::clamp<int64_t>(done(), 0, whole);
        // Without overflow for any 64-bit total.
        return int32_t(whole > INT64_MAX / 100 ? part / (whole / 100) : part * 100 / whole);
    }

    // Asks the work to give up; it stays asked.
    void cancel() { cancel_asked.store(true, std::memory_order_release); }
    bool cancelled() const { return cancel_asked.load(std::memory_order_acquire); }

protected:
    // After every begin and add, on the working thread: a progress shown
    // somewhere as it goes hears of it here.
    virtual void moved() {}

private:
    std::atomic<int64_t> done_count{0};
    std::atomic<int64_t> whole_count{0};
    std::atomic<bool> cancel_asked{false};
};

// One stage of a longer piece of work that the whole's progress counts:
// the stage's own begin and add (in its own unit) move the whole on over
// its share, from `from` to `to` of the whole's total; a cancel of the
// whole reaches the stage at its next step. On the working thread.
class progress_share_c : public progress_c {
public:
    // whole may be null: the stage then counts for nobody.
    progress_share_c(progress_c* whole, int64_t from, int64_t to) : whole(whole), from(from), to(to), reached(from) {}
    // The share whole, whatever the stage counted.
    void complete() { move_whole_to(to); }

protected:
    void moved() override {
        const int64_t stage = total();
        if (stage > 0) move_whole_to(from + (to - from) * std::clamp<int64_t>(done(), 0, stage) / stage);
        if (whole && whole->cancelled()) cancel();
    }

private:
    void move_whole_to(int64_t at) {
        if (!whole || at <= reached) return;
        whole->add(at - reached);
        reached = at;
    }

    progress_c* whole;
    int64_t from, to;
    int64_t reached;  // where this stage has moved the whole
};

// Whether the work that reports to progress (null: none) was asked to give up.
inline bool progress_cancelled(const progress_c* progress) { return progress && progress->cancelled(); }

// Why work that gave up when asked to did not do what it was for, in the
// words the user is told.
inline constexpr const char* progress_cancelled_why = "it was cancelled";
