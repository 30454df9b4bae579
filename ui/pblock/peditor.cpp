/*
 * Forwards an editor's change report to its value, along with the editor's block.
 */
#include "ui/pblock/peditor.h"

#include "ui/pblock/pvalue.h"

void peditor_c::notify_changed() {
    if (value) value->notify_changed(block);
}
