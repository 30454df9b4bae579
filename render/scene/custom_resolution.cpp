/*
 * Defines the one handler object for render-resolution rows.
 */
#include "render/scene/custom_resolution.h"

constinit const custom_resolution_c custom_resolution;
