/*
 * Defines the one shared diaphragm row type, initialised at compile time.
 */
#include "render/scene/custom_diaphragm.h"

constinit const custom_diaphragm_c custom_diaphragm;
