#include "ozmsdk_mersenne.h"

#include "rt/math/mersenne.h"
#include "sdk/sdk_guard.h"

namespace {

mersenne_c* generator_of(void* internal) { return static_cast<mersenne_c*>(internal); }

// A new state, a copy of source when given; null when memory runs out.
void* new_generator(const mersenne_c* source) {
    return sdk_guarded<void*>(nullptr, [&] { return source ? new mersenne_c(*source) : new mersenne_c; });
}

}  // namespace

ozmsdk_mersenne_c::ozmsdk_mersenne_c() { internal = new_generator(nullptr); }

ozmsdk_mersenne_c::ozmsdk_mersenne_c(const ozmsdk_mersenne_c& other) : ozmsdk_wrapper_c() {
    internal = new_generator(generator_of(other.internal));
}

ozmsdk_mersenne_c& ozmsdk_mersenne_c::operator=(const ozmsdk_mersenne_c& other) {
    mersenne_c* to = generator_of(internal);
    const mersenne_c* from = generator_of(other.internal);
    if (to && from) *to = *from;
    return *this;
}

ozmsdk_mersenne_c::~ozmsdk_mersenne_c() { delete generator_of(internal); }

void ozmsdk_mersenne_c::srand(int seed) {
    if (mersenne_c* g = generator_of(internal)) g->srand(seed);
}

// A handle whose state could not be made gives 0.
double ozmsdk_mersenne_c::rand() {
    mersenne_c* g = generator_of(internal);
    return g ? g->rand() : 0.0;
}
