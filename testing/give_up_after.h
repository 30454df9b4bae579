#pragma once
// Test support: a progress that asks its work to give up once more than
// `after` of it is done; at 0, after the work's first piece.

#include <cstdint>

#include "foundation/progress.h"

class give_up_after_c : public progress_c {
public:
    explicit give_up_after_c(int64_t after = 0) : after(after) {}

protected:
    void moved() override {
        if (done() > after) cancel();
    }

private:
    int64_t after;
};
