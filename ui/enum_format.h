#pragma once
// The IEnumFORMATETC handed out by a toolkit data object: walks its own
// copy of a format list with a cursor.

#include <windows.h>

#include <objidl.h>

#include <cstdint>
#include <vector>

class win32_enum_format_c : public IEnumFORMATETC {
public:
    // Starts with a count of 0; the creator AddRefs.
    win32_enum_format_c(std::vector<FORMATETC> list, int32_t start = 0);
    virtual ~win32_enum_format_c() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Next(ULONG n, FORMATETC* out, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG n) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override;

    int32_t refs = 0;
    std::vector<FORMATETC> formats;
    int32_t cursor;  // index of the next format
};
