#include "PageFactory.h"

#include "menubase.h"
#include "modulebase.h"

#include <dunmeretool/pages/general/General.h>
// Serial function modules.
#include <dunmeretool/pages/iolink/IoLinkInfoForm.h>
#include <dunmeretool/pages/iolink/IoLinkParamForm.h>
#include <dunmeretool/pages/iolink/IoLinkPortSetform.h>
#include <dunmeretool/pages/weighing/Weigh_Form.h>
#include <dunmeretool/pages/weighing/weighing_Factory_calibForm.h>
// Parameter-block and monitor pages
#include <dunmeretool/pages/ecatgateway/EcatModbusConfig.h>
#include <dunmeretool/pages/iomonitor/FormIO.h>
#include <dunmeretool/pages/modbus/ModbusMonitor.h>
#include <dunmeretool/pages/modbus/modbusconfig.h>
#include <dunmeretool/pages/mqtt/MQTT_Form.h>
#include <dunmeretool/pages/temperature/TempCtlForm.h>
#include <dunmeretool/pages/ioutlink/IOutlinkForm.h>
#include <dunmeretool/pages/serialgateway/mscomm_config.h>

namespace {

template <typename Page> menubase *make() { return new Page(nullptr); }

// Tested in this order.
const PageKind kPageKinds[] = {
    {"General", PageKind::Exact, &make<General>, nullptr, PageKind::RecordShare},
    {"I/O", PageKind::Exact, &make<FormIO>, nullptr},
    {"ModbusMonitor", PageKind::Exact, &make<ModbusMonitor>, nullptr},
    {"ModbusConfig", PageKind::Exact, &make<modbusconfig>, &GatewayTablePage::copyLimits, PageKind::TableShare,
     &modbusconfig::tableShare, false, &modbusconfig::tableRecords},
    {"EcatModbusConfig", PageKind::Exact, &make<EcatModbusConfig>, &GatewayTablePage::copyLimits,
     PageKind::TableShare, &EcatModbusConfig::tableShare, false, &EcatModbusConfig::tableRecords},
    {"IoutlinkConfig", PageKind::Exact, &make<IOutlinkForm>, nullptr, PageKind::TableShare,
     &IOutlinkForm::tableShare},
    {"MSCOM", PageKind::Prefix, &make<mscomm_config>, &GatewayTablePage::copyLimits, PageKind::TableShare,
     &mscomm_config::tableShare, true, &mscomm_config::tableRecords},
    {"TEMP_CTL", PageKind::Prefix, &make<TempCtlForm>, nullptr},
    {"WEIGT", PageKind::Prefix, &make<Weigh_Form>, nullptr},
    {"Factory_WEIGT", PageKind::Prefix, &make<weighing_Factory_calibForm>, nullptr},
    {"MQTT", PageKind::Prefix, &make<MQTT_Form>, nullptr},
    {"PARAM_IOLink", PageKind::Prefix, &make<IoLinkParamForm>, nullptr},
    {"DATA_IOLink", PageKind::Prefix, &make<IoLinkPortSetform>, nullptr},
    {"INFO_IOLink", PageKind::Prefix, &make<IoLinkInfoForm>, nullptr},
};

} // namespace

const PageKind *pageKindFor(const QString &menuEntry)
{
    for (const PageKind &kind : kPageKinds) {
        const QString key = QLatin1String(kind.key);
        if (kind.match == PageKind::Exact ? menuEntry == key : menuEntry.startsWith(key))
            return &kind;
    }
    return nullptr;
}

void createPages(modulebase &entry)
{
    for (const QString &menuEntry : entry.menus) {
        const PageKind *kind = pageKindFor(menuEntry);
        if (!kind || !kind->create)
            continue;
        menubase *page = kind->create();
        page->attachModule(&entry);
        if (kind->configure)
            kind->configure(page, entry);
        entry.pages.append(page);
    }
}
