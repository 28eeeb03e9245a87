#include "GatewayTablePage.h"

#include <dunmeretool/model/modulebase.h>

void GatewayTablePage::copyLimits(menubase *page, const modulebase &entry)
{
    auto *table = static_cast<GatewayTablePage *>(page);
    table->slotLimit = entry.maxSlotNum;
    table->inputLimit = entry.maxInputSize;
    table->outputLimit = entry.maxOutputSize;
}
