#include "PluginFramebase.h"

#include "PLC_Project.h"
#include "ProjectMag.h"

#include <frames/commands/PluginFrameAiCommands.h>
#include <hardware/pluginapi/Fieldbusplugins.h>
#include <online/link/PLCConnect.h>

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <exception>

PluginFramebase::PluginFramebase(PLC_Project *plc, Fieldbusplugins *plugin, QWidget *configWidget, QWidget *parent)
    : Framebase(plc, parent), m_plugin(plugin), m_configWidget(configWidget)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (configWidget)
        layout->addWidget(configWidget);
    setPluginFrame(true);
    const QString key = plugin ? plugin->pluginKey() : QString();
    setNameAndTitle(key, plugin ? plugin->displayName() : QString());
    setFolderPath((plc ? plc->name : QString()) + QStringLiteral("/plugins/") + key);
    if (configWidget)
        configWidget->setProperty("aiFramePath", fullPath(false));
}

PluginFramebase::~PluginFramebase()
{
    if (m_plugin && m_configWidget) {
        m_plugin->setMapService(m_configWidget, nullptr);
        m_plugin->setPlcConnectService(m_configWidget, nullptr);
    }
}

QString PluginFramebase::configurationFolder() const
{
    PLC_Project *plc = ownerProject();
    return configurationFolderIn(plc && plc->project ? plc->project->folder : QString());
}

QString PluginFramebase::configurationFolderIn(QString projectFolder) const
{
    while (projectFolder.endsWith(QLatin1Char('/')))
        projectFolder.chop(1);
    return projectFolder + QLatin1Char('/') + fullPath(false);
}

QString PluginFramebase::compile(bool *error, PLC_Project *, int)
{
    if (!m_plugin) {
        if (error)
            *error = false;
        return QString();
    }
    return m_plugin->checkConfig(m_configWidget, error);
}

int PluginFramebase::uploadFromDevice() { return m_plugin ? m_plugin->upload(m_configWidget) : 0; }

int PluginFramebase::downloadToDevice()
{
    PLC_Project *plc = ownerProject();
    if (!plc)
        return 2;
    PLCConnect *link = plc->activeLink ? plc->activeLink : plc->configuredLink();
    if (!link)
        return 2;
    if (m_downloadBuffer.isEmpty())
        return 0;
    try {
        if (!link->connectDevice())
            link->open();
    } catch (const std::exception &) {
        return 3;
    }
    return link->downloadFile(m_plugin->sectionName(), m_downloadBuffer, true, true, plc->writePasswordCache);
}

int PluginFramebase::prepareDownloadData()
{
    m_downloadBuffer = m_plugin ? m_plugin->downloadData(m_configWidget) : QByteArray();
    return m_downloadBuffer.size();
}

int PluginFramebase::queryDeviceFile() { return m_plugin ? m_plugin->prepareUpload(m_configWidget) : 0; }
void PluginFramebase::applyUploadedData() { if (m_plugin) m_plugin->applyUpload(m_configWidget); }
void PluginFramebase::reloadDeviceData() { if (m_plugin) m_plugin->downloadAttachedDevices(m_configWidget); }
void PluginFramebase::releaseResources() { if (m_plugin) m_plugin->aboutToClose(m_configWidget); }

void PluginFramebase::setMonitor(bool enable)
{
    if (m_plugin)
        m_plugin->onConnectionChanged(m_configWidget, enable, this);
}

void PluginFramebase::open(QDomElement &domnode)
{
    if (m_plugin)
        m_plugin->open(m_configWidget, domnode, configurationFolder());
}

void PluginFramebase::save(QDomDocument *domdoc, QDomElement *element)
{
    if (m_plugin)
        m_plugin->save(m_configWidget, domdoc, element, configurationFolder());
}

void PluginFramebase::saveInto(QDomDocument *domdoc, QDomElement *element, const QString &projectFolder)
{
    if (m_plugin)
        m_plugin->save(m_configWidget, domdoc, element, configurationFolderIn(projectFolder));
}

QStringList PluginFramebase::configurationFiles()
{
    QTemporaryDir scratch;
    if (!m_plugin || !scratch.isValid())
        return {};
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("plugin_frame"));
    m_plugin->save(m_configWidget, &document, &element, configurationFolderIn(scratch.path()));
    QStringList files;
    const QDir root(scratch.path());
    QDirIterator it(scratch.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(root.relativeFilePath(it.next()));
    return files;
}

void PluginFramebase::copy() { if (m_plugin) m_plugin->copy(m_configWidget); }
void PluginFramebase::paste() { if (m_plugin) m_plugin->paste(m_configWidget); }
void PluginFramebase::cut() { if (m_plugin) m_plugin->cut(m_configWidget); }
void PluginFramebase::deleteItem() { if (m_plugin) m_plugin->deleteItem(m_configWidget); }

QWidget *PluginFramebase::createDownloadOptionsWidget(QWidget *parent)
{
    return m_plugin ? m_plugin->createDownloadOptionsWidget(m_configWidget, parent) : nullptr;
}

bool PluginFramebase::isDownloadable() const { return m_plugin && m_plugin->supportsDownload(); }
QString PluginFramebase::protocolName() const { return m_plugin ? m_plugin->sectionName().toUpper() : QString(); }

QString PluginFramebase::downloadSection(const Fieldbusplugins *plugin)
{
    return plugin && plugin->supportsDownload() ? plugin->sectionName().toUpper() : QString();
}
QString PluginFramebase::displayPath() const { return m_plugin ? m_plugin->displayName() : QString(); }

void PluginFramebase::onActive(bool active)
{
    if (!m_plugin)
        return;
    if (PLC_Project *plc = ownerProject())
        plc->bindPluginServices(m_plugin, m_configWidget);
    if (m_configWidget)
        m_configWidget->setProperty("aiFramePath", fullPath(false));
    m_plugin->onActive(m_configWidget, active);
}

// Each operation falls back to the frame defaults while the assistant's bridge is not registered.
AiFrameCapabilities PluginFramebase::aiCapabilities() const
{
    using IdeCommands::pluginFrameAiCapabilities;
    return pluginFrameAiCapabilities.isRegistered() ? pluginFrameAiCapabilities(const_cast<PluginFramebase *>(this))
                                                    : Framebase::aiCapabilities();
}

AiFrameReadResult PluginFramebase::aiReadContent(int startUnit, int endUnit, const AiFrameContext &context)
{
    using IdeCommands::pluginFrameAiRead;
    return pluginFrameAiRead.isRegistered() ? pluginFrameAiRead(this, startUnit, endUnit, context)
                                            : Framebase::aiReadContent(startUnit, endUnit, context);
}

AiFrameWriteResult PluginFramebase::aiWriteContent(const QString &content, const AiFrameContext &context)
{
    using IdeCommands::pluginFrameAiWrite;
    return pluginFrameAiWrite.isRegistered() ? pluginFrameAiWrite(this, content, context)
                                             : Framebase::aiWriteContent(content, context);
}

AiFrameDeleteResult PluginFramebase::aiDeleteFrame(ProjectMag *project)
{
    using IdeCommands::pluginFrameAiDelete;
    return pluginFrameAiDelete.isRegistered() ? pluginFrameAiDelete(this) : Framebase::aiDeleteFrame(project);
}

AiFrameWriteResult PluginFramebase::aiImportEds(const QString &edsPath, const AiFrameContext &context)
{
    using IdeCommands::pluginFrameAiImportEds;
    return pluginFrameAiImportEds.isRegistered() ? pluginFrameAiImportEds(this, edsPath)
                                                 : Framebase::aiImportEds(edsPath, context);
}

AiFrameWriteResult PluginFramebase::aiUnloadEds(const QString &edsKey, const AiFrameContext &context)
{
    using IdeCommands::pluginFrameAiUnloadEds;
    return pluginFrameAiUnloadEds.isRegistered() ? pluginFrameAiUnloadEds(this, edsKey)
                                                 : Framebase::aiUnloadEds(edsKey, context);
}

AiFrameReadResult PluginFramebase::aiListEds(const QString &queryJson, const AiFrameContext &context)
{
    using IdeCommands::pluginFrameAiListEds;
    return pluginFrameAiListEds.isRegistered() ? pluginFrameAiListEds(this, queryJson)
                                               : Framebase::aiListEds(queryJson, context);
}
