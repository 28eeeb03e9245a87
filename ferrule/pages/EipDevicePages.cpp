/*
 * Gives the device pages one shared look for their trees and one shared route by which an edit
 * reaches a device.
 */
#include "EipDevicePages.h"

void eipApplyDeviceChange(EipDeviceItem *device, const EipChangeRecorder &recorder, std::function<void()> change,
                          const QString &text)
{
    if (!device || !change)
        return;
    if (!recorder) {
        change();
        return;
    }
    // The recorder takes over the edit here and decides when it runs, so callers can't count on it
    // having run on return.
    recorder(device, std::move(change), text);
}

QString eipTreeStyleSheet()
{
    return QStringLiteral(
        "QTreeWidget::item { height: 24px; border-right: 1px solid black; border-bottom: 1px solid black; }"
        "QTreeWidget::item:selected { color: black; background: #E0E0E0; border-right: 1px solid black;"
        " border-bottom: 1px solid black; }"
        "QHeaderView::section { background-color: rgb(80, 80, 80); color: white; border-left: none;"
        " border-right: none; }");
}
