#pragma once

#include <dunmeretool/model/menubase.h>

#include <QString>

// A page whose command table is limited by its module's catalogue: the slot,
// input and output limits the page factory copies in after construction.
class GatewayTablePage : public menubase
{
public:
    using menubase::menubase;

    // The table's ground and its editors without arrow buttons. The editors
    // take it from the table: a style sheet per cell editor costs more than
    // the rest of building a row.
    static QString tableStyleSheet();

    // The page factory's step after attachModule.
    static void copyLimits(menubase *page, const modulebase &entry);

    int slotLimit = 255;
    int inputLimit = 255;
    int outputLimit = 255;
};
