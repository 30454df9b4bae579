#pragma once
// The checks of the utility library's test program: each failed check
// prints what failed and counts towards the exit code.

#include "ozmsdk.h"

void check(bool ok, const char* what);
int failure_count();
// True once the client's hang guard has passed: eight minutes from its
// start, as a test's, so that a wait for the engine's input ends on any
// machine, but only if the input never comes.
bool hang_guard_passed();
// Components within tolerance.
bool close_to(const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b, float tolerance);
bool close_to(float a, float b, float tolerance);

void ve_player_checks();   // ozmsdkut_client_ve.cpp
void fly_player_checks();  // ozmsdkut_client_fly.cpp
