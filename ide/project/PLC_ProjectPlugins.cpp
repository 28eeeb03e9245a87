#include "PLC_Project.h"

#include "PluginFramebase.h"
#include "ProjectMag.h"
#include "ProjectTree.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <online/link/PLCConnect.h>

#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <hardware/fieldbushost/PLC_PlCConnectService.h>
#include <hardware/pluginapi/Fieldbusplugins.h>

#include <QDebug>
#include <QMenu>
#include <QPointer>

#include <exception>

QString pluginFramePath(const QString &plcName, const QString &key)
{
    QString name = plcName.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (name.contains(QLatin1String("//")))
        name.replace(QLatin1String("//"), QLatin1String("/"));
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    const QString trimmedKey = key.trimmed();
    return name + QStringLiteral("/plugins/") + trimmedKey + QLatin1Char('/') + trimmedKey;
}

PLC_MapService *PLC_Project::mapService()
{
    if (!m_mapService)
        m_mapService = new PLC_MapService(this);
    return m_mapService;
}

QList<FieldbusMapAllocatedBinding> PLC_Project::fieldbusMapAllocations() const
{
    return m_mapService ? m_mapService->bindings() : QList<FieldbusMapAllocatedBinding>();
}

void PLC_Project::bindPluginServices(Fieldbusplugins *plugin, QWidget *configWidget)
{
    if (!plugin || !configWidget)
        return;
    plugin->setMapService(configWidget, mapService());
    if (!m_connectService)
        m_connectService = new PLC_PlCConnectService([this] { return memoryCommandLink(); });
    plugin->setPlcConnectService(configWidget, m_connectService);
}

PluginFramebase *PLC_Project::createPluginFrame(const QString &key, QString *error, bool *existed)
{
    if (error)
        error->clear();
    if (existed)
        *existed = false;
    Fieldbusplugins *plugin = FieldbusPluginManager::instance().plugin(key);
    if (!plugin) {
        if (error)
            *error = tr("Fieldbus plugin is not loaded: %1").arg(key, 0, QLatin1Char(' '));
        return nullptr;
    }
    QString text;
    if (!plugin->initialize(this, &text) && error)
        *error = text.trimmed().isEmpty() ? tr("Fieldbus plugin initialization failed: %1").arg(key, 0, QLatin1Char(' '))
                                          : text;
    const QString path = pluginFramePath(name, plugin->pluginKey());
    if (auto *present = qobject_cast<PluginFramebase *>(findFrameByFullPath(path))) {
        if (existed)
            *existed = true;
        bindPluginServices(plugin, present->configWidget());
        return present;
    }
    QWidget *widget = plugin->createConfigWidget(nullptr);
    if (!widget) {
        if (error && error->isEmpty())
            *error = tr("Fieldbus plugin did not create a configuration widget: %1").arg(key, 0, QLatin1Char(' '));
        return nullptr;
    }
    auto *frame = new PluginFramebase(this, plugin, widget);
    bindPluginServices(plugin, widget);
    registerFrame(frame);
    if (m_projectTree)
        m_projectTree->rebuild();
    return frame;
}

bool PLC_Project::addPluginFrameByKey(const QString &key)
{
    QString error;
    PluginFramebase *frame = createPluginFrame(key, &error);
    if (!error.trimmed().isEmpty())
        qWarning().noquote() << "Plugin action failed:" << key << error;
    return frame && error.trimmed().isEmpty();
}

bool PLC_Project::removePluginFrame(Framebase *frame)
{
    auto *pluginFrame = qobject_cast<PluginFramebase *>(frame);
    if (!pluginFrame || pluginFrame->ownerPlc() != this)
        return false;
    if (QWidget *widget = pluginFrame->configWidget())
        widget->setProperty(FieldbusDeleteConfirmedProperty, true);
    pluginFrame->deleteItem();
    pluginFrame->releaseResources();
    if (Fieldbusplugins *plugin = pluginFrame->plugin()) {
        plugin->setMapService(pluginFrame->configWidget(), nullptr);
        plugin->setPlcConnectService(pluginFrame->configWidget(), nullptr);
    }
    unregisterFrame(pluginFrame);
    pluginFrame->deleteLater();
    if (m_projectTree)
        m_projectTree->rebuild();
    return true;
}

QMenu *PLC_Project::createPluginNodeMenu(PluginFramebase *frame)
{
    Fieldbusplugins *plugin = frame ? frame->plugin() : nullptr;
    if (!plugin)
        return nullptr;
    QMenu *menu = ProjectTree::newTreeMenu();
    QPointer<PluginFramebase> guarded(frame);
    if (frame->isDownloadable())
        connect(menu->addAction(tr("Download")), &QAction::triggered, this, [this, guarded] {
            if (guarded)
                openFrameDownloadDialog(guarded);
        });
    if (plugin->supportsScan() && plugin->connectCommand() != 255)
        connect(menu->addAction(tr("Scan Devices")), &QAction::triggered, this, [this, guarded] {
            if (guarded)
                scanPluginDevices(guarded);
        });
    const int before = menu->actions().size();
    menu->addSeparator();
    for (const FieldbusPluginAction &entry : plugin->customActions()) {
        if (entry.id.isEmpty() || entry.text.isEmpty())
            continue;
        QAction *action = entry.icon.isNull() ? menu->addAction(entry.text) : menu->addAction(entry.icon, entry.text);
        const QString id = entry.id;
        connect(action, &QAction::triggered, this, [guarded, id] {
            if (guarded && guarded->plugin())
                guarded->plugin()->triggerCustomAction(guarded->configWidget(), id);
        });
    }
    if (menu->actions().size() > before + 1)
        menu->addSeparator();
    connect(menu->addAction(tr("Delete")), &QAction::triggered, this, [this, guarded] {
        if (guarded)
            deletePluginFrame(guarded);
    });
    return menu;
}

bool PLC_Project::deletePluginFrame(Framebase *frame)
{
    if (!frame
        || ModernMessageBox::question(project ? project->mainWindow : nullptr, tr("Confirm deletion"),
                                      tr("Are you sure you want to delete the plugin node ?"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return false;
    return removePluginFrame(frame);
}

bool PLC_Project::scanPluginDevices(PluginFramebase *frame)
{
    Fieldbusplugins *plugin = frame ? frame->plugin() : nullptr;
    if (!plugin)
        return false;
    QWidget *window = project ? project->mainWindow : nullptr;
    PLCConnect *scanLink = activeLink ? activeLink : configuredLink();
    if (!scanLink) {
        if (window)
            ModernMessageBox::information(window, tr("Scan failed"),
                                          tr("Please check if the communication of the current project %1 is configured!")
                                              .arg(name),
                                          QMessageBox::Close);
        return false;
    }
    try {
        if (!scanLink->connectDevice())
            scanLink->open();
    } catch (const std::exception &) {
        return false;
    }
    bindPluginServices(plugin, frame->configWidget());
    if (plugin->scanDevices(frame->configWidget(), window))
        return true;
    ModernMessageBox::information(window, tr("Scan failed"),
                                  tr("Scan failed: communication service is unavailable or the scan was rejected."),
                                  QMessageBox::Close);
    return false;
}
