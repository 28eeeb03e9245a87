#pragma once

#include <frames/Framebase.h>

#include <QByteArray>
#include <QPointer>

class Fieldbusplugins;
class PLC_Project;

// The frame of a fieldbus plug-in on one PLC: it hosts the configuration
// widget the plug-in made for that PLC and forwards every frame operation to
// the plug-in with that widget.
class PluginFramebase : public Framebase
{
    Q_OBJECT
public:
    PluginFramebase(PLC_Project *plc, Fieldbusplugins *plugin, QWidget *configWidget, QWidget *parent = nullptr);
    ~PluginFramebase() override;

    Fieldbusplugins *plugin() const { return m_plugin; }
    QWidget *configWidget() const { return m_configWidget.data(); }
    QByteArray downloadBuffer() const { return m_downloadBuffer; }
    // The folder the plug-in keeps its configuration in.
    QString configurationFolder() const;
    // The same folder below another project folder, such as the one a save writes into.
    QString configurationFolderIn(QString projectFolder) const;
    // Saves the configuration below the project folder a project save is writing.
    void saveInto(QDomDocument *domdoc, QDomElement *element, const QString &projectFolder);
    // The files the plug-in writes for its configuration, by their paths below the project folder: what its
    // save writes into a scratch folder, whatever the plug-in names them.
    QStringList configurationFiles();

    QString compile(bool *error, PLC_Project *plc, int mode) override;
    int uploadFromDevice() override;
    int downloadToDevice() override;
    int prepareDownloadData() override;
    int queryDeviceFile() override;
    void applyUploadedData() override;
    void reloadDeviceData() override;
    void releaseResources() override;
    void setMonitor(bool enable) override;
    void open(QDomElement &domnode) override;
    void save(QDomDocument *domdoc, QDomElement *element) override;
    void copy() override;
    void paste() override;
    void cut() override;
    void deleteItem() override;
    QWidget *createDownloadOptionsWidget(QWidget *parent) override;
    bool isDownloadable() const override;
    QString protocolName() const override;
    // The section a frame of that plug-in sends with the program; empty for a plug-in that sends none.
    static QString downloadSection(const Fieldbusplugins *plugin);
    QString displayPath() const override;
    void onActive(bool active) override;

    AiFrameCapabilities aiCapabilities() const override;
    AiFrameReadResult aiReadContent(int startUnit, int endUnit, const AiFrameContext &context) override;
    AiFrameWriteResult aiWriteContent(const QString &content, const AiFrameContext &context) override;
    AiFrameDeleteResult aiDeleteFrame(ProjectMag *project) override;
    AiFrameWriteResult aiImportEds(const QString &edsPath, const AiFrameContext &context) override;
    AiFrameWriteResult aiUnloadEds(const QString &edsKey, const AiFrameContext &context) override;
    AiFrameReadResult aiListEds(const QString &queryJson, const AiFrameContext &context) override;

private:
    Fieldbusplugins *m_plugin;
    // The plug-in may delete its widget; a gone widget reads as none.
    QPointer<QWidget> m_configWidget;
    QByteArray m_downloadBuffer;
};
