/*
 * Passes the component arrays of this vector, u and v to vec3_basis.
 */
#include "rt/math/vec.h"

#include "foundation/intersect.h"

void ozmsdk_vec3_c::basis(ozmsdk_vec3_c& u, ozmsdk_vec3_c& v) const { vec3_basis(buf(), u.buf(), v.buf()); }
