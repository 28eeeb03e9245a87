#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>

#define DUNMERE_EXPORT __attribute__((visibility("default")))

// One coupler exchanged with the device tool.
struct DUNMERE_EXPORT ModuleParameter
{
    QString type;
    QString id;
    QString ip;
    QByteArray data;
};
Q_DECLARE_METATYPE(ModuleParameter)

// What the host hands to a device tool session, and the tool's save notification.
class DUNMERE_EXPORT ToolParameter : public QObject
{
    Q_OBJECT
public:
    explicit ToolParameter(QObject *parent = nullptr);
    ~ToolParameter() override;

    int language = 31;
    QList<ModuleParameter> modules;
    QString folder;
    int hostMode = 0;

public slots:
    // Keeps the saved list as the current modules and passes it on.
    void applyModulesSaved(const QList<ModuleParameter> &modules);

signals:
    void modulesSaved(const QList<ModuleParameter> &modules);
};

DUNMERE_EXPORT int showOrvikTool(ToolParameter &parameter, int activeIndex);
DUNMERE_EXPORT int downloadOrvikTool(ToolParameter &parameter);
DUNMERE_EXPORT bool isVoRuzeDeviceInList(const QString &deviceName, const QString &folder);
// The module types the tool knows, each with its family, read from below folder.
DUNMERE_EXPORT QMap<QString, QString> loadVoRuzeDeviceList(const QString &folder);
extern "C" DUNMERE_EXPORT const char *ModuleGetVersion();
