/*
 * Defines the one handler object for refractive-index rows.
 */
#include "render/scene/custom_nd.h"

constinit const custom_nd_c custom_nd;
