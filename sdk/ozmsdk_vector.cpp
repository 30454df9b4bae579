/*
 * ozmsdk_vector_c owns a vector_c on the heap through internal: it creates it in every constructor
 * and deletes it in the destructor. Each call forwards to that vector after checking null
 * pointers, index ranges and a positive element size. Calls that allocate run under sdk_guarded
 * and report failure as false or -1. Nothing can be added until create has set an element size.
 * The bounds-checked get, set and buf(i) use the index range [0, cnt).
 */
#include "foundation/vector.h"
#include "ozmsdk_misc.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_unwrap.h"

namespace {

vector_c& held_vector(void* internal) { return *static_cast<vector_c*>(internal); }

// Valid indices run from 0 to cnt - 1, so an empty vector has none.
bool inside(const vector_c& v, int i) { return i >= 0 && i < v.cnt(); }

}  // namespace

ozmsdk_vector_c::ozmsdk_vector_c() { internal = new vector_c; }

// Delegating first makes sure internal exists before create touches it.
ozmsdk_vector_c::ozmsdk_vector_c(int element_size, int grow_step) : ozmsdk_vector_c() {
    create(element_size, grow_step);
}

// A null or non-wrapping other leaves this vector empty, because clone returns false.
ozmsdk_vector_c::ozmsdk_vector_c(ozmsdk_vector_c* other) : ozmsdk_vector_c() { clone(other); }

ozmsdk_vector_c::~ozmsdk_vector_c() { delete &held_vector(internal); }

bool ozmsdk_vector_c::create(int element_size, int grow_step) {
    vector_c& v = held_vector(internal);
    // The old content goes first, so a rejected or failed create leaves an empty vector rather
    // than the previous one.
    v.destroy();
    if (element_size <= 0) return false;
    return sdk_guarded([&] { v.create(element_size, grow_step); });
}

int ozmsdk_vector_c::add(const void* element) {
    vector_c& v = held_vector(internal);
    // A null element, or an element size of zero or less, gives -1 without calling the inner
    // vector.
    if (!element || v.element_size() <= 0) return -1;
    return sdk_guarded(-1, [&] { return v.add(element); });
}

int ozmsdk_vector_c::add_unique(const void* element) {
    vector_c& v = held_vector(internal);
    if (!element || v.element_size() <= 0) return -1;
    // Gives 1 when the inner add_unique returns true, 0 when it returns false, and -1 on a
    // rejected or failed call.
    return sdk_guarded(-1, [&] { return v.add_unique(element) ? 1 : 0; });
}

bool ozmsdk_vector_c::get(int i, void* out) {
    vector_c& v = held_vector(internal);
    if (!out || !inside(v, i)) return false;
    v.get(i, out);
    return true;
}

bool ozmsdk_vector_c::set(int i, const void* element) {
    vector_c& v = held_vector(internal);
    if (!element || !inside(v, i)) return false;
    v.set(i, element);
    return true;
}

void* ozmsdk_vector_c::buf() { return held_vector(internal).buf(); }

void* ozmsdk_vector_c::buf(int i) {
    vector_c& v = held_vector(internal);
    // An index outside [0, cnt) gives null rather than a pointer past the stored elements.
    return inside(v, i) ? v.buf(i) : nullptr;
}

int ozmsdk_vector_c::cnt() { return held_vector(internal).cnt(); }

// The inner size is narrowed to int.
int ozmsdk_vector_c::size() { return int(held_vector(internal).size()); }

bool ozmsdk_vector_c::resize(int n) {
    vector_c& v = held_vector(internal);
    // Growing needs a known element size. Resizing to 0 is accepted without one.
    if (n < 0 || (n > 0 && v.element_size() <= 0)) return false;
    return sdk_guarded([&] { v.resize(n); });
}

void ozmsdk_vector_c::zap() { held_vector(internal).zap(); }

bool ozmsdk_vector_c::clone(ozmsdk_vector_c* other) {
    vector_c* source = sdk_unwrap<vector_c>(other);
    if (!source) return false;
    // Cloning from itself returns true and leaves the content as it is.
    if (source == internal) return true;
    return sdk_guarded([&] { held_vector(internal).clone(*source); });
}

void ozmsdk_vector_c::destroy() { held_vector(internal).destroy(); }

int ozmsdk_vector_c::capacity() { return held_vector(internal).capacity(); }

int ozmsdk_vector_c::element_size() { return held_vector(internal).element_size(); }
