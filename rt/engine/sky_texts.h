#pragma once
// The sky box's shader texts, in the HAL's dialect (one text for Direct3D 9
// and 10, told apart by the HAL's "DX9"/"DX10" define). "mvp" is declared
// row_major, as the engine holds it, whatever packing a compiler defaults to.

#include "rt/hal/shader_file.h"

// "ozm_env": the dome's position through "mvp"; the environment cube
// "cube" read in the direction of the untransformed position, times
// "factor".
extern const hal_shader_texts_t sky_env_texts;
// "ozm_bkg": a 2-D position times "scale".xy plus "scale".zw at depth 1;
// the picture "base" through gamma 2.2, times "factor".
extern const hal_shader_texts_t sky_bkg_texts;
