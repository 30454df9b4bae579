/*
 * Keeps the one process-wide change hook in a function-local static. Setting the hook swaps in the
 * new one, and reporting calls the hook only when it is not empty.
 */
#include "ui/pblock/pchange.h"

#include <utility>

namespace {

pchange_hook_t& change_hook() {
    static pchange_hook_t hook;
    return hook;
}

}  // namespace

pchange_hook_t pchange_set_hook(pchange_hook_t hook) { return std::exchange(change_hook(), std::move(hook)); }

void pchange_report() {
    if (change_hook()) change_hook()();
}
