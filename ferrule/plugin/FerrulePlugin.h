#pragma once

#include <hardware/pluginapi/Fieldbusplugins.h>

#include <QList>
#include <QObject>
#include <QTranslator>

class EipConfigWidget;

// The EtherNet/IP scanner plug-in. It keeps nothing of a project: all that
// belongs to one bus master lives in the configuration widget the host
// passes back to every call, and a widget that is not one of ours is never
// an error.
class FerrulePlugin : public QObject, public Fieldbusplugins
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.corvid.Fieldbusplugins/2.0" FILE "ferrule.json")
    Q_INTERFACES(Fieldbusplugins)
public:
    FerrulePlugin();
    ~FerrulePlugin() override;

    QString addActionText() const override;
    QString pluginKey() const override;
    QString displayName() const override;
    bool initialize(QObject *plcProject, QString *error) override;
    QWidget *createConfigWidget(QWidget *parent) override;
    QString sectionName() const override;
    void onActive(QWidget *, bool) override {}
    void aboutToClose(QWidget *) override {}
    void open(QWidget *widget, const QDomElement &element, const QString &folder) override;
    void save(QWidget *widget, QDomDocument *document, QDomElement *element, const QString &folder) override;
    QString checkConfig(QWidget *widget, bool *hasError) override;
    bool supportsDownload() const override { return true; }
    bool supportsScan() const override { return true; }
    QList<FieldbusPluginAction> customActions() const override { return {}; }
    void triggerCustomAction(QWidget *, const QString &) override {}
    bool scanDevices(QWidget *widget, QWidget *parent) override;
    QByteArray downloadData(QWidget *widget) override;
    QWidget *createDownloadOptionsWidget(QWidget *widget, QWidget *parent) override;
    void downloadAttachedDevices(QWidget *widget) override;
    int prepareUpload(QWidget *) override { return 0; }
    int upload(QWidget *) override { return 0; }
    void applyUpload(QWidget *) override {}
    void onConnectionChanged(QWidget *, bool, QObject *) override {}
    void copy(QWidget *widget) override;
    void paste(QWidget *widget) override;
    void cut(QWidget *widget) override;
    void deleteItem(QWidget *widget) override;
    void setLanguage(const QLocale &locale) override;
    void setMapService(QWidget *widget, IFieldbusMapService *service) override;
    IFieldbusMapService *mapService(QWidget *widget) const override;
    void setPlcConnectService(QWidget *widget, IPlcConnectService *service) override;
    IPlcConnectService *plcConnectService(QWidget *widget) const override;
    FieldbusAiCapabilities aiCapabilities(QWidget *widget) override;
    FieldbusAiReadResult aiReadContent(QWidget *widget, int startUnit, int endUnit, const QString &contextText,
                                       int contextValue) override;
    FieldbusAiResult aiWriteContent(QWidget *widget, const QString &content, const QString &contextText) override;
    FieldbusAiClearResult aiClear(QWidget *widget) override;
    FieldbusAiStatus aiSaveCheckpoint(QWidget *widget, FieldbusAiCheckpoint *out) override;
    FieldbusAiStatus aiRestoreCheckpoint(QWidget *widget, const FieldbusAiCheckpoint &checkpoint) override;
    FieldbusAiResult aiImportEds(QWidget *widget, const QString &edsPath) override;
    FieldbusAiResult aiUnloadEds(QWidget *widget, const QString &edsKey) override;
    FieldbusAiReadResult aiListEds(QWidget *widget, const QString &query) override;

private:
    QTranslator translator;
    bool translatorInstalled = false;
    int language = 25;
    QList<EipConfigWidget *> widgets;
};
