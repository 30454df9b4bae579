#include "ui/pblock/cuid.h"

#include <atomic>

#include "foundation/hash.h"

namespace {

// Objects are made on any thread (a package loads beside another's save).
std::atomic<uint32_t> counter{0};

int32_t next_id() { return int32_t(counter.fetch_add(1, std::memory_order_relaxed) + 1); }

}  // namespace

cuid_c::cuid_c() : id(next_id()) {}

void cuid_c::renew() { id = next_id(); }

void cuid_c::hash_to_unit_vector(float* out) const { ::hash_to_unit_vector(out, uint32_t(id)); }
