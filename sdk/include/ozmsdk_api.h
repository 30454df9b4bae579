#pragma once
// OZMSDK_API marks the classes that the engine library exports: the
// library's own build defines OZMSDK_BUILD and exports them, a client
// imports them. The exported API raises no exceptions: results are bools,
// int handles (-1 failure), enums and counts.

#ifdef OZMSDK_BUILD
#define OZMSDK_API __declspec(dllexport)
#else
#define OZMSDK_API __declspec(dllimport)
#endif
