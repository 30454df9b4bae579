#pragma once
// The result of every socket transfer. It crosses the engine library's
// boundary, so this header holds the enum alone.

#include <cstdint>

enum OZMSDK_SOCKET : int32_t {
    OZMSDK_SOCKET_DONE = 0,
    OZMSDK_SOCKET_TIMEOUT = 1,  // a wait ran out
    OZMSDK_SOCKET_ERROR = 2,    // a wait or a transfer failed, or the peer closed
};
