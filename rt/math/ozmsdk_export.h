#pragma once
// The value types belong to the engine library's exported API. Those with
// out-of-line functions are marked OZMSDK_VALUE_API: the library compiles
// them with OZMSDK_BUILD and so exports those functions; everywhere else
// (the static libraries, the library's clients) they are plain classes, and
// a client reaches the functions through the import library. The types
// defined wholly in their headers need no mark.

#if defined(_WIN32) && defined(OZMSDK_BUILD)
#define OZMSDK_VALUE_API __declspec(dllexport)
#else
#define OZMSDK_VALUE_API
#endif
