#include "foundation/thread.h"
#include "ozmsdk_misc.h"

namespace {

mutex_c* held(void* internal) { return static_cast<mutex_c*>(internal); }

}  // namespace

ozmsdk_mutex_c::ozmsdk_mutex_c() { internal = new mutex_c; }

ozmsdk_mutex_c::~ozmsdk_mutex_c() { delete held(internal); }

void ozmsdk_mutex_c::wait() { held(internal)->wait(); }

void ozmsdk_mutex_c::release() { held(internal)->release(); }
