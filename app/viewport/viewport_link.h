#pragma once
// What the viewport's engine thread reads of the application (the
// document, its scene and its action queue), behind a lock that thread
// holds for each callback that reads it. The GUI thread cuts the link when
// it leaves an engine running that did not stop: from then on the engine
// thread reads nothing of the application. Platform-neutral.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

template <typename Target>
class viewport_link_c {
public:
    explicit viewport_link_c(Target* target) : target(target) {}

    // Counted for as long as the engine thread reads through it; uses may
    // nest.
    class use_t {
    public:
        explicit use_t(viewport_link_c& link) : link(link) {
            std::lock_guard<std::mutex> hold(link.lock);
            cut = link.cut_off;
            if (cut) return;
            target = link.target;
            ++link.users;
        }
        ~use_t() {
            if (cut) return;
            std::lock_guard<std::mutex> hold(link.lock);
            if (--link.users == 0) link.unused.notify_all();
        }
        use_t(const use_t&) = delete;
        use_t& operator=(const use_t&) = delete;
        // The target; null once the link is cut.
        Target* get() const { return target; }
        bool was_cut() const { return cut; }

    private:
        viewport_link_c& link;
        bool cut = false;
        Target* target = nullptr;
    };

    // The engine thread.
    use_t use() { return use_t(*this); }

    // Whether a use is under way at this moment (the engine thread is
    // reading the target, or cut off, still finishing a read it began).
    bool in_use() {
        std::lock_guard<std::mutex> hold(lock);
        return users > 0;
    }

    // The GUI thread: no use begins with the target after this. True when
    // no use was under way within limit_ms: nothing of the target is read
    // any more. False: the engine thread is still reading it, and what it
    // reads must stay.
    bool cut(int32_t limit_ms) {
        std::unique_lock<std::mutex> hold(lock);
        cut_off = true;
        return unused.wait_for(hold, std::chrono::milliseconds(limit_ms), [&] { return users == 0; });
    }

private:
    std::mutex lock;
    std::condition_variable unused;
    bool cut_off = false;  // under lock
    int32_t users = 0;     // under lock
    Target* const target;
};
