#include "EipConfigWidget.h"

#include <ferrule/eds/EdsLibrary.h>
#include <ferrule/model/EipDeviceItem.h>

#include <dunmeretool/ToolParameter.h>

#include <algorithm>

namespace {

QList<EipDeviceItem *> byLaneAndSlot(QList<EipDeviceItem *> devices)
{
    std::stable_sort(devices.begin(), devices.end(), [](const EipDeviceItem *a, const EipDeviceItem *b) {
        return a->lane != b->lane ? a->lane < b->lane : a->slot < b->slot;
    });
    return devices;
}

} // namespace

QString eipToolKey(const EipDeviceItem *device)
{
    const QString module = device->moduleName.trimmed();
    return module.isEmpty() ? device->name : module;
}

QString eipToolFolder() { return eipApplicationFolder() + QStringLiteral("/plugins/Tessor_Data/"); }

void eipFillToolParameter(ToolParameter &parameter, const QList<EipDeviceItem *> &devices, int language)
{
    parameter.language = language;
    parameter.folder = eipToolFolder();
    parameter.hostMode = 1;
    parameter.modules.clear();
    for (const EipDeviceItem *d : devices)
        parameter.modules.append({eipToolKey(d), QString::number(d->uniqueId), d->ip, d->doReroDadidi});
}

void EipConfigWidget::downloadAttachedDevices()
{
    ToolParameter parameter;
    eipFillToolParameter(parameter, byLaneAndSlot(allDeviceItems()), toolLanguage);
    downloadOrvikTool(parameter);
}
