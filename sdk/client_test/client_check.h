#pragma once
// The outside client's checks: each one that fails is printed and counted;
// the program's exit code is the count.

void check(bool ok, const char* what);

void client_utility_families();          // ozmsdk_client_utilities.cpp
void client_plugin_and_window_checks();  // ozmsdk_client_plugin.cpp
void client_scene_checks();              // ozmsdk_client_scene.cpp: scene, entity, UVW and camera families
