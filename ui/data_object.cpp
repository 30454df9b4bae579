/*
 * A COM data object carrying one HGLOBAL block in WIN32_DRAG_FORMAT, reference counted and deleted
 * when the count reaches zero. GetData hands out a fresh copy on each call, which the caller then
 * owns, since pUnkForRelease is null. EnumFormatEtc walks the formats vector; the rest of
 * IDataObject returns E_NOTIMPL.
 */
#include "ui/data_object.h"

#include <cstring>
#include <new>

#include "ui/drag_block.h"
#include "ui/enum_format.h"

win32_data_object_c::~win32_data_object_c() {
    if (block) GlobalFree(block);
    free_formats();
}

// Swapping with an empty vector releases the capacity as well as the entries.
void win32_data_object_c::free_formats() { std::vector<FORMATETC>().swap(formats); }

HRESULT STDMETHODCALLTYPE win32_data_object_c::QueryInterface(REFIID id, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // *out is already null when an interface other than IUnknown or IDataObject is refused.
    if (id != IID_IUnknown && id != IID_IDataObject) return E_NOINTERFACE;
    *out = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE win32_data_object_c::AddRef() { return ULONG(++refs); }

ULONG STDMETHODCALLTYPE win32_data_object_c::Release() {
    int32_t left = --refs;
    // The count is read into a local because this object may be gone after delete.
    if (left == 0) delete this;
    return ULONG(left);
}

HRESULT STDMETHODCALLTYPE win32_data_object_c::GetData(FORMATETC* format, STGMEDIUM* medium) {
    // Only an HGLOBAL request in the drag format, with a block present, gets data.
    if (!format || !medium || !block || format->cfFormat != WIN32_DRAG_FORMAT || format->tymed != TYMED_HGLOBAL)
        return E_NOTIMPL;
    size_t length = GlobalSize(block);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, length);
    if (!copy) return E_OUTOFMEMORY;
    void* from = GlobalLock(block);
    void* to = GlobalLock(copy);
    // Bytes are copied only when both locks succeed; each lock that did succeed is undone. If
    // either failed, the copy is freed and out-of-memory returned.
    if (from && to) std::memcpy(to, from, length);
    if (to) GlobalUnlock(copy);
    if (from) GlobalUnlock(block);
    if (!from || !to) {
        GlobalFree(copy);
        return E_OUTOFMEMORY;
    }
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE win32_data_object_c::QueryGetData(FORMATETC* format) {
    // Only the format is checked here, not tymed, so GetData can still refuse a request that
    // passes this.
    return format && format->cfFormat == WIN32_DRAG_FORMAT ? S_OK : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE win32_data_object_c::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
    if (!out) return E_POINTER;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    // *out is set before the null check, so the caller sees null on allocation failure; AddRef
    // gives the caller its reference.
    auto* walker = new (std::nothrow) win32_enum_format_c(formats);
    *out = walker;
    if (!walker) return E_OUTOFMEMORY;
    walker->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE win32_data_object_c::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE win32_data_object_c::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE win32_data_object_c::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE win32_data_object_c::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE win32_data_object_c::DUnadvise(DWORD) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE win32_data_object_c::EnumDAdvise(IEnumSTATDATA**) { return E_NOTIMPL; }
