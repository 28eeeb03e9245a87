#include "GatewayTablePage.h"

#include <dunmeretool/model/modulebase.h>

void GatewayTablePage::copyLimits(menubase *page, const modulebase &entry)
{
    auto *table = static_cast<GatewayTablePage *>(page);
    table->slotLimit = entry.maxSlotNum;
    table->inputLimit = entry.maxInputSize;
    table->outputLimit = entry.maxOutputSize;
}

QString GatewayTablePage::tableStyleSheet()
{
    return QStringLiteral("QTableWidget{background-color: rgb(245, 245, 245);}"
                          "QSpinBox::up-button,QSpinBox::down-button{width:0px;}");
}
