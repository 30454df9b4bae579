#pragma once
// OZMSDKUT_API marks the classes that the utility library exports: its own
// build defines OZMSDKUT_BUILD and exports them, a client imports them.

#ifdef OZMSDKUT_BUILD
#define OZMSDKUT_API __declspec(dllexport)
#else
#define OZMSDKUT_API __declspec(dllimport)
#endif
