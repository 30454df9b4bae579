#pragma once
// Makes the renderer's editor panels the ones the block panels build for
// the custom rows they know (refractive index, sky, lens, diaphragm,
// resolution, texture map and colour). A program calls it once at
// start-up, after the toolkit's binding is installed.

void editors_install();
