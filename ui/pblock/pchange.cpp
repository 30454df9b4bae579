#include "ui/pblock/pchange.h"

#include <utility>

namespace {

pchange_hook_t& installed() {
    static pchange_hook_t hook;
    return hook;
}

}  // namespace

pchange_hook_t pchange_set_hook(pchange_hook_t hook) { return std::exchange(installed(), std::move(hook)); }

void pchange_report() {
    if (installed()) installed()();
}
