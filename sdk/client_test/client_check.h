#pragma once
// The outside client's checks: each one that fails is printed and counted;
// the program's exit code is the count.

void check(bool ok, const char* what);
// What is left of the client's hang guard (none once it has passed): eight
// minutes from its start, as a test's, so that a wait for another thread
// ends on any machine, but only if that thread never comes.
int hang_guard_left_ms();

void client_utility_families();          // ozmsdk_client_utilities.cpp
void client_plugin_and_window_checks();  // ozmsdk_client_plugin.cpp
void client_scene_checks();              // ozmsdk_client_scene.cpp: scene, entity, UVW and camera families
