#pragma once
// The map rows a scene holds outside its materials: those of its own blocks
// (the environment, background and reflection maps) and of its tonemapping
// (both sets' diaphragm maps, the blending state's and every keyframe's
// transition maps). Scene readers resolve their paths and warn about them
// as they do for the materials' maps.

#include <functional>

class lvx_map_c;
class lvx_scene_c;

// Every map the scene names: its own, then each material's.
void for_all_scene_maps(const lvx_scene_c& scene, const std::function<void(lvx_map_c&)>& visit);
// The same without the blending state in use, which the scene file does not
// hold (it comes from the keyframes): the maps its file names.
void for_all_filed_scene_maps(const lvx_scene_c& scene, const std::function<void(lvx_map_c&)>& visit);
