#pragma once
// Test support: one picked file being read, until the test lets it arrive
// (or the object goes), through a reader installed for the purpose.

#include <functional>
#include <utility>

#include "render/material/bitmap_read.h"

class pending_bitmap_read_c {
public:
    pending_bitmap_read_c() {
        bitmap_set_reader({[this](std::function<void()>, std::function<void()> arrive) {
                               arrival = std::move(arrive);
                               return true;
                           },
                           {}});
        bitmap_read_elsewhere([] {}, [] {});
    }
    ~pending_bitmap_read_c() {
        arrive();
        bitmap_set_reader({});
    }
    pending_bitmap_read_c(const pending_bitmap_read_c&) = delete;
    pending_bitmap_read_c& operator=(const pending_bitmap_read_c&) = delete;

    void arrive() {
        if (arrival) std::exchange(arrival, nullptr)();
    }

private:
    std::function<void()> arrival;
};
