#pragma once
// The library's side of the handles: the object a handle holds, through the
// handle's own get_internal (a client may override it); a null handle gives
// a null object.

#include "ozmsdk_wrapper.h"

template <typename T>
T* sdk_unwrap(ozmsdk_wrapper_c* handle) {
    return handle ? static_cast<T*>(handle->get_internal()) : nullptr;
}
