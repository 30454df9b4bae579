#pragma once
// Hands out blocks of sample numbers to the workers of one render.

#include "foundation/thread.h"

#include <cstdint>

constexpr int32_t sample_block_size = 65536;

// One per render job, not per process: a material preview rendering beside
// the main render must not restart the main render's numbers.
class sample_block_counter_c {
public:
    // The next block's index; block b holds b * 65,536 to b * 65,536 + 65,535.
    uint64_t take() {
        mutex.wait();
        const uint64_t block = next_block++;
        mutex.release();
        return block;
    }

    void reset() {
        mutex.wait();
        next_block = 0;
        mutex.release();
    }

private:
    mutex_c mutex;
    uint64_t next_block = 0;
};
