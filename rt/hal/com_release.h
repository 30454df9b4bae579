#pragma once
// Releases a COM object the caller holds and forgets it; null does nothing.

template <typename T>
void com_release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}
