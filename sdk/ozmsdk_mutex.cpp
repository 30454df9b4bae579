/*
 * Wraps a library mutex_c behind the opaque internal pointer, which is created and deleted with
 * this object, and forwards wait and release to it.
 */
#include "foundation/thread.h"
#include "ozmsdk_misc.h"

namespace {

mutex_c* held_mutex(void* internal) { return static_cast<mutex_c*>(internal); }

}  // namespace

ozmsdk_mutex_c::ozmsdk_mutex_c() { internal = new mutex_c; }

ozmsdk_mutex_c::~ozmsdk_mutex_c() { delete held_mutex(internal); }

void ozmsdk_mutex_c::wait() { held_mutex(internal)->wait(); }

void ozmsdk_mutex_c::release() { held_mutex(internal)->release(); }
