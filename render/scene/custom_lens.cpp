/*
 * Defines the one shared lens row type, initialised at compile time.
 */
#include "render/scene/custom_lens.h"

constinit const custom_lens_c custom_lens;
