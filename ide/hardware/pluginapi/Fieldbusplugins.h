#pragma once

#include <agent/base/AiOutcome.h>

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QtPlugin>

class IFieldbusMapService;
class IPlcConnectService;
class QDomDocument;
class QDomElement;
class QWidget;

// Every AI record starts with the interface's record version.
constexpr int FieldbusAiAbiVersion = 2;

// A dynamic property the host sets (true) on a configuration widget before it
// removes the plug-in's node: the user agreed to lose the configuration, so
// deleteItem clears it without asking.
constexpr char FieldbusDeleteConfirmedProperty[] = "fieldbusDeleteConfirmed";

struct FieldbusPluginAction
{
    QString id;
    QString text;
    QIcon icon;
};

struct FieldbusAiCapabilities
{
    int abiVersion = FieldbusAiAbiVersion;
    bool canRead = false;
    bool canWrite = false;
    bool canDelete = false;
    QString mediaType;
};

struct FieldbusAiReadResult
{
    int abiVersion = FieldbusAiAbiVersion;
    bool ok = false;
    QString content;
    QString mediaType;
    QString metadataJson;
    QString errorCode;
    QString errorMessage;
    QString hint;
};

struct FieldbusAiResult
{
    int abiVersion = FieldbusAiAbiVersion;
    bool ok = false;
    // The answer of an EDS import or unload; a write answers in metadataJson.
    QString content;
    QString metadataJson;
    QString errorCode;
    QString errorMessage;
    QString hint;
};

struct FieldbusAiClearResult
{
    int abiVersion = FieldbusAiAbiVersion;
    bool ok = false;
    bool cleared = false;
    QString errorCode;
    QString errorMessage;
    QString hint;
};

struct FieldbusAiStatus
{
    int abiVersion = FieldbusAiAbiVersion;
    bool ok = false;
    QString errorCode;
    QString errorMessage;
};

struct FieldbusAiCheckpoint
{
    int abiVersion = FieldbusAiAbiVersion;
    QString instanceId;
    QByteArray data;
};

// The interface between the IDE and a fieldbus plug-in. Every per-frame
// operation takes the configuration widget that the plug-in created for
// that frame first. The slot order and the records are fixed: plug-ins are
// built separately against them, so nothing is inserted, reordered or
// removed without a new interface id and a new abiVersion.
class Fieldbusplugins
{
public:
    virtual ~Fieldbusplugins() = default;
    virtual QString addActionText() const = 0;
    virtual QString pluginKey() const = 0;
    virtual QString displayName() const = 0;
    virtual bool initialize(QObject *plcProject, QString *error) = 0;
    virtual QWidget *createConfigWidget(QWidget *parent) = 0;
    virtual QString sectionName() const = 0;
    virtual void onActive(QWidget *widget, bool active) = 0;
    virtual void aboutToClose(QWidget *widget) = 0;
    virtual void open(QWidget *widget, const QDomElement &element, const QString &folder) = 0;
    virtual void save(QWidget *widget, QDomDocument *document, QDomElement *element, const QString &folder) = 0;
    virtual QString checkConfig(QWidget *widget, bool *hasError) = 0;
    virtual bool supportsDownload() const = 0;
    virtual bool supportsScan() const = 0;
    virtual QList<FieldbusPluginAction> customActions() const = 0;
    virtual void triggerCustomAction(QWidget *widget, const QString &actionId) = 0;
    virtual quint8 connectCommand() const { return m_connectCommand; }
    virtual bool scanDevices(QWidget *widget, QWidget *parent) = 0;
    virtual QByteArray downloadData(QWidget *widget) = 0;
    virtual QWidget *createDownloadOptionsWidget(QWidget *widget, QWidget *parent) = 0;
    virtual void downloadAttachedDevices(QWidget *widget) = 0;
    virtual int prepareUpload(QWidget *widget) = 0;
    virtual int upload(QWidget *widget) = 0;
    virtual void applyUpload(QWidget *widget) = 0;
    virtual void onConnectionChanged(QWidget *widget, bool enable, QObject *frame) = 0;
    virtual void copy(QWidget *widget) = 0;
    virtual void paste(QWidget *widget) = 0;
    virtual void cut(QWidget *widget) = 0;
    virtual void deleteItem(QWidget *widget) = 0;
    virtual void setLanguage(const QLocale &locale) = 0;
    virtual void setMapService(QWidget *widget, IFieldbusMapService *service) = 0;
    virtual IFieldbusMapService *mapService(QWidget *widget) const = 0;
    virtual void setPlcConnectService(QWidget *widget, IPlcConnectService *service) = 0;
    virtual IPlcConnectService *plcConnectService(QWidget *widget) const = 0;
    virtual FieldbusAiCapabilities aiCapabilities(QWidget *widget) = 0;
    virtual FieldbusAiReadResult aiReadContent(QWidget *widget, int startUnit, int endUnit,
                                               const QString &contextText, int contextValue) = 0;
    virtual FieldbusAiResult aiWriteContent(QWidget *widget, const QString &content, const QString &writeOptions) = 0;
    virtual FieldbusAiClearResult aiClear(QWidget *widget) = 0;
    virtual FieldbusAiStatus aiSaveCheckpoint(QWidget *widget, FieldbusAiCheckpoint *out) = 0;
    virtual FieldbusAiStatus aiRestoreCheckpoint(QWidget *widget, const FieldbusAiCheckpoint &checkpoint) = 0;
    virtual FieldbusAiResult aiImportEds(QWidget *widget, const QString &edsPath) = 0;
    virtual FieldbusAiResult aiApplyContentPatch()
    {
        return AiOutcome::failure(QStringLiteral("ai_not_supported"),
                                  QStringLiteral("This fieldbus plugin does not support AI write"))
            .to<FieldbusAiResult>();
    }
    virtual FieldbusAiResult aiUnloadEds(QWidget *widget, const QString &edsKey) = 0;
    virtual FieldbusAiReadResult aiListEds(QWidget *widget, const QString &query) = 0;

protected:
    quint8 m_connectCommand = 0;
};

#define Fieldbusplugins_iid "org.corvid.Fieldbusplugins/2.0"
Q_DECLARE_INTERFACE(Fieldbusplugins, Fieldbusplugins_iid)
