/*
 * Implements a format enumerator over its own copy of a vector. Next and Skip move the cursor,
 * Reset rewinds it, and Clone copies the list and cursor into a new enumerator. The count is plain
 * and the last Release deletes the object.
 */
#include "ui/enum_format.h"

#include <new>
#include <utility>

win32_enum_format_c::win32_enum_format_c(std::vector<FORMATETC> list, int32_t start)
    : formats(std::move(list)), cursor(start) {}

HRESULT STDMETHODCALLTYPE win32_enum_format_c::QueryInterface(REFIID id, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (id != IID_IUnknown && id != IID_IEnumFORMATETC) return E_NOINTERFACE;
    *out = static_cast<IEnumFORMATETC*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE win32_enum_format_c::AddRef() { return ULONG(++refs); }

ULONG STDMETHODCALLTYPE win32_enum_format_c::Release() {
    int32_t left = --refs;
    if (left == 0) delete this;
    return ULONG(left);
}

HRESULT STDMETHODCALLTYPE win32_enum_format_c::Next(ULONG n, FORMATETC* out, ULONG* fetched) {
    if (fetched) *fetched = 0;
    size_t count = formats.size();
    // Asking for none, asking past the end, or asking for more than one without a fetched pointer
    // yields S_FALSE with nothing copied.
    if (n == 0 || !out || size_t(cursor) >= count || (!fetched && n != 1)) return S_FALSE;
    ULONG copied = 0;
    while (copied < n && size_t(cursor) < count) out[copied++] = formats[size_t(cursor++)];
    if (fetched) *fetched = copied;
    return copied == n ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE win32_enum_format_c::Skip(ULONG n) {
    // Skipping past the end leaves the cursor where it was; skipping exactly to the end succeeds.
    if (formats.size() - size_t(cursor) < n) return S_FALSE;
    cursor += int32_t(n);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE win32_enum_format_c::Reset() {
    cursor = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE win32_enum_format_c::Clone(IEnumFORMATETC** out) {
    if (!out) return E_POINTER;
    auto* copy = new (std::nothrow) win32_enum_format_c(formats, cursor);
    *out = copy;
    if (!copy) return E_OUTOFMEMORY;
    copy->AddRef();
    return S_OK;
}
