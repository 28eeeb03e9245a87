#include "FerrulePlugin.h"

#include "EipDeviceScan.h"
#include "EipDownloadModeWidget.h"
#include "EipScanPayload.h"

#include <agent/base/AiOutcome.h>
#include <ferrule/ai/EipAiEdsLibrary.h>
#include <ferrule/ai/EipAiMapping.h>
#include <ferrule/ai/EipAiRead.h>
#include <ferrule/ai/EipAiWrite.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/pages/EipDevicePages.h>

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

namespace {

const char kContext[] = "FerrulePlugin";

QString translated(const char *text) { return QCoreApplication::translate(kContext, text); }

EipConfigWidget *ours(QWidget *widget) { return qobject_cast<EipConfigWidget *>(widget); }

// Why a guarded AI call was refused, or a success when it may run.
AiOutcome aiGuard(QWidget *widget, const char *operation)
{
    EipConfigWidget *w = ours(widget);
    if (!w)
        return AiOutcome::failure(QStringLiteral("invalid_config_object"),
                                  QStringLiteral("configObject is not the current EipConfigWidget"));
    if (w->thread() != QThread::currentThread())
        return AiOutcome::failure(
            QStringLiteral("config_not_ready"),
            QStringLiteral("EIP AI %1 must run on the config widget thread").arg(QLatin1String(operation)));
    return AiOutcome::success();
}

// The checkpoint slots refuse a foreign widget only; they do not check the thread.
FieldbusAiStatus notOurs()
{
    return AiOutcome::failure(QStringLiteral("invalid_config_object"),
                              QStringLiteral("configObject is not an EipConfigWidget"))
        .to<FieldbusAiStatus>();
}

} // namespace

FerrulePlugin::FerrulePlugin() { m_connectCommand = 0x20; }

FerrulePlugin::~FerrulePlugin()
{
    if (translatorInstalled)
        QCoreApplication::removeTranslator(&translator);
    for (EipConfigWidget *w : widgets)
        disconnect(w, nullptr, this, nullptr);
    widgets.clear();
}

QString FerrulePlugin::addActionText() const
{
    return translated(QT_TRANSLATE_NOOP("FerrulePlugin", "Add EthernetIP Master"));
}

QString FerrulePlugin::pluginKey() const { return QStringLiteral("EthernetIP_Master"); }

QString FerrulePlugin::displayName() const
{
    return translated(QT_TRANSLATE_NOOP("FerrulePlugin", "EthernetIP Master"));
}

bool FerrulePlugin::initialize(QObject *plcProject, QString *error)
{
    if (plcProject)
        return true;
    if (error)
        *error = QStringLiteral("PLC project object is null.");
    return false;
}

QWidget *FerrulePlugin::createConfigWidget(QWidget *parent)
{
    auto *w = new EipConfigWidget(parent);
    w->plugin = this;
    for (EipDeviceItem *d : w->allDeviceItems()) {
        d->plugin = this;
        d->owner = w;
    }
    if (w->ioMappingPage)
        w->ioMappingPage->setPlugin(this);
    w->toolLanguage = language;
    widgets.append(w);
    connect(w, &QObject::destroyed, this, [this, w] { widgets.removeAll(w); });
    return w;
}

QString FerrulePlugin::sectionName() const { return translated(QT_TRANSLATE_NOOP("FerrulePlugin", "EIPSCAN")); }

void FerrulePlugin::open(QWidget *widget, const QDomElement &, const QString &folder)
{
    if (EipConfigWidget *w = ours(widget))
        w->loadFromFold(folder);
}

void FerrulePlugin::save(QWidget *widget, QDomDocument *, QDomElement *, const QString &folder)
{
    if (EipConfigWidget *w = ours(widget))
        w->saveToFold(folder);
}

QString FerrulePlugin::checkConfig(QWidget *widget, bool *hasError)
{
    const QStringList errors = eipScannerAddressErrors(ours(widget)) + eipScannerKeyingErrors(ours(widget));
    if (hasError)
        *hasError = !errors.isEmpty();
    return (errors + eipScannerLayoutWarnings(ours(widget))).join(QLatin1Char('\n'));
}

bool FerrulePlugin::scanDevices(QWidget *widget, QWidget *parent) { return eipScanDevices(ours(widget), parent); }

QByteArray FerrulePlugin::downloadData(QWidget *widget)
{
    EipConfigWidget *w = ours(widget);
    return w ? eipBuildScanPayload(w) : QByteArray();
}

QWidget *FerrulePlugin::createDownloadOptionsWidget(QWidget *widget, QWidget *parent)
{
    EipConfigWidget *w = ours(widget);
    return w ? new EipDownloadModeWidget(w, displayName(), parent) : nullptr;
}

void FerrulePlugin::downloadAttachedDevices(QWidget *widget)
{
    EipConfigWidget *w = ours(widget);
    if (w && w->downloadMode != 1)
        w->downloadAttachedDevices();
}

void FerrulePlugin::copy(QWidget *widget)
{
    if (EipConfigWidget *w = ours(widget))
        w->onCopy();
}

void FerrulePlugin::paste(QWidget *widget)
{
    if (EipConfigWidget *w = ours(widget))
        w->onPaste();
}

void FerrulePlugin::cut(QWidget *widget)
{
    if (EipConfigWidget *w = ours(widget))
        w->onCut();
}

void FerrulePlugin::deleteItem(QWidget *widget)
{
    EipConfigWidget *w = ours(widget);
    if (!w)
        return;
    // The host removing the whole node has asked the user already; the history goes with the frame.
    if (w->property(FieldbusDeleteConfirmedProperty).toBool())
        w->clearConfiguration();
    else
        w->deleteConfiguration();
}

void FerrulePlugin::setLanguage(const QLocale &locale)
{
    const int next = locale.language() == QLocale::Chinese ? 25 : 31;
    const bool unchanged = next == language;
    language = next;
    for (EipConfigWidget *w : widgets)
        w->toolLanguage = next;
    if (unchanged && translatorInstalled)
        return;
    if (translatorInstalled) {
        QCoreApplication::removeTranslator(&translator);
        translatorInstalled = false;
    }
    const QString file =
        QStringLiteral(":/eip/language/%1.qm").arg(next == 25 ? QStringLiteral("zh_CN") : QStringLiteral("en_US"));
    if (translator.load(file) && QCoreApplication::installTranslator(&translator))
        translatorInstalled = true;
    else
        qWarning().noquote() << "[Ferrule] failed to load translation" << file;
}

void FerrulePlugin::setMapService(QWidget *widget, IFieldbusMapService *service)
{
    if (EipConfigWidget *w = ours(widget))
        w->mapService = service;
}

IFieldbusMapService *FerrulePlugin::mapService(QWidget *widget) const
{
    EipConfigWidget *w = ours(widget);
    return w ? w->mapService : nullptr;
}

void FerrulePlugin::setPlcConnectService(QWidget *widget, IPlcConnectService *service)
{
    if (EipConfigWidget *w = ours(widget))
        w->plcConnectService = service;
}

IPlcConnectService *FerrulePlugin::plcConnectService(QWidget *widget) const
{
    EipConfigWidget *w = ours(widget);
    return w ? w->plcConnectService : nullptr;
}

FieldbusAiCapabilities FerrulePlugin::aiCapabilities(QWidget *widget)
{
    FieldbusAiCapabilities c;
    c.abiVersion = FieldbusAiAbiVersion;
    if (ours(widget)) {
        c.canRead = c.canWrite = c.canDelete = true;
        c.mediaType = QLatin1String(kEipAiMediaType);
    }
    return c;
}

FieldbusAiReadResult FerrulePlugin::aiReadContent(QWidget *widget, int startUnit, int endUnit,
                                                 const QString &contextText, int contextValue)
{
    const AiOutcome guard = aiGuard(widget, "read");
    if (!guard.ok)
        return guard.to<FieldbusAiReadResult>();
    return eipAiRead(ours(widget), startUnit, endUnit, contextText, contextValue != 0);
}

FieldbusAiResult FerrulePlugin::aiWriteContent(QWidget *widget, const QString &content, const QString &)
{
    const AiOutcome guard = aiGuard(widget, "write");
    return guard.ok ? eipAiWrite(ours(widget), content) : guard.to<FieldbusAiResult>();
}

FieldbusAiClearResult FerrulePlugin::aiClear(QWidget *widget)
{
    const AiOutcome guard = aiGuard(widget, "delete");
    return guard.ok ? eipAiClear(ours(widget)) : guard.to<FieldbusAiClearResult>();
}

FieldbusAiStatus FerrulePlugin::aiSaveCheckpoint(QWidget *widget, FieldbusAiCheckpoint *out)
{
    EipConfigWidget *w = ours(widget);
    return w ? eipAiSaveCheckpoint(w, out) : notOurs();
}

FieldbusAiStatus FerrulePlugin::aiRestoreCheckpoint(QWidget *widget, const FieldbusAiCheckpoint &checkpoint)
{
    EipConfigWidget *w = ours(widget);
    return w ? eipAiRestoreCheckpoint(w, checkpoint) : notOurs();
}

FieldbusAiResult FerrulePlugin::aiImportEds(QWidget *widget, const QString &edsPath)
{
    const AiOutcome guard = aiGuard(widget, "import EDS");
    return guard.ok ? eipAiImportEds(ours(widget), edsPath) : guard.to<FieldbusAiResult>();
}

FieldbusAiResult FerrulePlugin::aiUnloadEds(QWidget *widget, const QString &edsKey)
{
    const AiOutcome guard = aiGuard(widget, "unload EDS");
    return guard.ok ? eipAiUnloadEds(ours(widget), edsKey) : guard.to<FieldbusAiResult>();
}

FieldbusAiReadResult FerrulePlugin::aiListEds(QWidget *widget, const QString &query)
{
    const AiOutcome guard = aiGuard(widget, "list EDS");
    return guard.ok ? eipAiListEds(ours(widget), query) : guard.to<FieldbusAiReadResult>();
}
