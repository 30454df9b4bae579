/*
 * Handles hold a non-owning pointer: copies share one object, and destroying a handle frees
 * nothing.
 */
#include "ozmsdk_wrapper.h"

ozmsdk_wrapper_c::ozmsdk_wrapper_c() : internal(nullptr) {}

ozmsdk_wrapper_c::ozmsdk_wrapper_c(const ozmsdk_wrapper_c& other) : internal(other.internal) {}

ozmsdk_wrapper_c& ozmsdk_wrapper_c::operator=(const ozmsdk_wrapper_c& other) {
    internal = other.internal;
    return *this;
}

ozmsdk_wrapper_c::~ozmsdk_wrapper_c() = default;

void* ozmsdk_wrapper_c::get_internal() { return internal; }
