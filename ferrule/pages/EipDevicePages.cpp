#include "EipDevicePages.h"

#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/pages/EipIoMapping.h>

EipGeneralPage::EipGeneralPage(QWidget *parent) : QWidget(parent) {}
void EipGeneralPage::setDevice(EipDeviceItem *device) { m_device = device; }
EipDeviceItem *EipGeneralPage::device() const { return m_device; }

EipConnectionPage::EipConnectionPage(QWidget *parent) : QWidget(parent) {}
void EipConnectionPage::setDevice(EipDeviceItem *device)
{
    m_device = device;
    m_row = -1;
}
EipDeviceItem *EipConnectionPage::device() const { return m_device; }

EipIoMappingPage::EipIoMappingPage(QWidget *parent) : QWidget(parent) {}
void EipIoMappingPage::setPlugin(Fieldbusplugins *plugin)
{
    m_plugin = plugin;
    refresh();
}
void EipIoMappingPage::setDevice(EipDeviceItem *device, bool assignAddresses)
{
    m_device = device;
    if (device && assignAddresses)
        syncDeviceMapping(m_plugin ? m_plugin : device->plugin, device, 0);
    refresh();
}
bool EipIoMappingPage::showsDevice(EipDeviceItem *device) const { return m_device == device; }

EipInformationPage::EipInformationPage(QWidget *parent) : QWidget(parent) {}
void EipInformationPage::setDevice(EipDeviceItem *device) { m_device = device; }
