// Natively the engine never makes a window or devices (create is Win32),
// so only what every platform owns is deleted.
#include "rt/engine/ozm_engine.h"

ozm_engine_c::~ozm_engine_c() {
    pending.clear();
    delete_owned();
}
