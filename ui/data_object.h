#pragma once
// The IDataObject of a toolkit drag: hands out copies of its drag block in
// the private drag format and nothing else.

#include <windows.h>

#include <objidl.h>

#include <cstdint>
#include <vector>

class win32_data_object_c : public IDataObject {
public:
    // Starts with a count of 0; the creator AddRefs.
    win32_data_object_c() = default;
    win32_data_object_c(const win32_data_object_c&) = delete;
    win32_data_object_c& operator=(const win32_data_object_c&) = delete;
    virtual ~win32_data_object_c();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // The drag format asked for on exactly TYMED_HGLOBAL: a copy of the
    // block that the caller frees (ReleaseStgMedium).
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override;

    void free_formats();

    int32_t refs = 0;
    HGLOBAL block = nullptr;  // owned
    std::vector<FORMATETC> formats;  // offered
};
