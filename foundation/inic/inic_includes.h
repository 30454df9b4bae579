#pragma once
// Whether an inic text may pull other files in with #include. Texts that
// come from outside and must stand on their own (a package's script) refuse
// every include, so they can never make the reader open other files.

#include <cstdint>

enum INIC_INCLUDES : int32_t {
    INIC_INCLUDES_FOLLOW,
    INIC_INCLUDES_REFUSE,
};
