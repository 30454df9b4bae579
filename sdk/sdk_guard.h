#pragma once
// No exception crosses the library's boundary, in either direction: an
// exported operation that could throw runs its body here and reports its
// failure value instead, and a call into client code made by the engine
// catches what the client throws.

template <typename T, typename F>
T sdk_guarded(T failure, F&& body) {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// For bodies without a result: true when the body finished.
template <typename F>
bool sdk_guarded(F&& body) {
    try {
        body();
        return true;
    } catch (...) {
        return false;
    }
}
