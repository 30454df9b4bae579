#pragma once
// Base of the exported classes other than the value types: a handle on one
// object inside the library. A handle whose constructor (or create
// operation) made its object owns it and deletes it; a handle made from an
// engine or from an untyped pointer borrows it. Owning handles cannot be
// copied, or copy their object; copies of borrowing handles share it.

#include "ozmsdk_api.h"

class OZMSDK_API ozmsdk_wrapper_c {
public:
    ozmsdk_wrapper_c();
    ozmsdk_wrapper_c(const ozmsdk_wrapper_c& other);
    ozmsdk_wrapper_c& operator=(const ozmsdk_wrapper_c& other);
    virtual ~ozmsdk_wrapper_c();

    // The object inside the library; null when the handle holds none.
    virtual void* get_internal();

protected:
    void* internal;
};
