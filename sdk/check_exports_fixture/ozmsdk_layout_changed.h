#pragma once
// A published header that keeps an exported member's name and number of
// parameters but not its parameter's type: the export check must refuse it.

#include "ozmsdk_api.h"

class OZMSDK_API ozmsdk_layout_c {
public:
    static void destroy(int layout);
};
