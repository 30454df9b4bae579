#pragma once
// Hands out blocks of sample numbers to the workers of one render, up to the
// render's last number.

#include "foundation/thread.h"

#include <cstdint>

constexpr int32_t sample_block_size = 65536;

// One per render job, not per process: a material preview rendering beside
// the main render must not restart the main render's numbers.
class sample_block_counter_c {
public:
    static constexpr uint64_t no_end = UINT64_MAX;

    // The numbers of the next block of `size`, [begin, end): block b holds
    // b * size to b * size + size - 1, the last one cut at the render's end;
    // empty (begin == end) once every number is handed out.
    struct numbers_t {
        uint64_t begin, end;
    };
    numbers_t take(uint64_t size) {
        mutex.wait();
        const uint64_t block = next_block++;
        const uint64_t last = end;
        mutex.release();
        if (last == 0 || block > (last - 1) / size) return {last, last};
        const uint64_t begin = block * size;
        return {begin, last - begin < size ? last : begin + size};
    }

    // Starts again from block 0; the render ends after `samples` numbers,
    // which `workers` workers take.
    void reset(uint64_t samples = no_end, int32_t workers = 0) {
        mutex.wait();
        next_block = 0;
        end = samples;
        running = workers;
        mutex.release();
    }
    // A worker found the numbers exhausted and left: true for the last one,
    // once all the render's samples are done.
    bool retire() {
        mutex.wait();
        const bool last = --running == 0;
        mutex.release();
        return last;
    }

private:
    mutex_c mutex;
    uint64_t next_block = 0;
    uint64_t end = no_end;
    int32_t running = 0;
};
