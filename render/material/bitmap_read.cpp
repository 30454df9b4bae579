/*
 * Holds the installed bitmap reader and counts the reads handed to it that have not yet arrived.
 */
#include "render/material/bitmap_read.h"

#include <utility>

namespace {

bitmap_reader_t& reader() {
    static bitmap_reader_t installed;
    return installed;
}

// Started and arrived on the window thread.
int32_t pending = 0;

}  // namespace

void bitmap_set_reader(bitmap_reader_t installed) { reader() = std::move(installed); }

const bitmap_reader_t& bitmap_reader() { return reader(); }

bool bitmap_read_elsewhere(std::function<void()> read, std::function<void()> arrive) {
    if (!reader().run) return false;
    // Counted before run, so an arrival that fires at once still balances; a refused start undoes
    // the count.
    ++pending;
    const bool started = reader().run(std::move(read), [arrive = std::move(arrive)] {
        --pending;
        arrive();
    });
    if (!started) --pending;
    return started;
}

int32_t bitmap_reads_pending() { return pending; }
