#pragma once
// The engine library's API: every exported class, enum and record.

#include "ozmsdk_engine.h"
#include "ozmsdk_enums.h"
#include "ozmsdk_hal.h"
#include "ozmsdk_helper.h"
#include "ozmsdk_img.h"
#include "ozmsdk_section.h"
#include "ozmsdk_wrapper.h"
#include "ozmsdk_app_wnd.h"
#include "ozmsdk_cmd_ui.h"
#include "ozmsdk_widgets.h"
#include "rt/math/box3.h"
#include "rt/math/mat4.h"
#include "rt/math/mersenne.h"
#include "rt/math/ray3.h"
#include "rt/math/vec.h"
