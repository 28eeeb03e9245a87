#pragma once

#include <tavrel/TavrelModelExport.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

struct HmiTag;
struct HmiConnection;

// One editable setting of a service profile.
struct TAVREL_MODEL_EXPORT HmiServiceOption
{
    QString key;
    QString type;
    QJsonValue defaultValue = QJsonValue(QJsonValue::Undefined);
    QStringList enumValues;
    bool enumIsString = true;
    bool hasMin = false;
    bool hasMax = false;
    double min = 0;
    double max = 0;
    QString label;
    QString labelZh;
};

// One service a panel model offers, read from its profile file.
struct TAVREL_MODEL_EXPORT HmiServiceProfile
{
    QString id;
    QString profilePath;
    QString service;
    QString family;
    QString description;
    int schemaVersion = 0;
    QJsonArray transports;
    QJsonObject limits;
    QVector<HmiServiceOption> options;
    QJsonObject document;
    QString error;
    bool valid = false;
};

// The services of one HMI model; unusable profiles stay with their error.
// The export macro and a standard attribute cannot share one declaration.
struct [[nodiscard]] HmiServiceProfileSet;
struct TAVREL_MODEL_EXPORT HmiServiceProfileSet
{
    QString panelId;
    QString sourcePath;
    QVector<HmiServiceProfile> profiles;
    QString error;

    // The first valid profile of that id, or null.
    const HmiServiceProfile *find(const QString &serviceId) const;
};

TAVREL_MODEL_EXPORT HmiServiceProfileSet hmiLoadServiceProfiles(const QString &devicePath);
TAVREL_MODEL_EXPORT QStringList hmiServiceProfileFieldErrors(const HmiServiceProfile &profile);
// Registers (or bits in a bit area) one value of the type takes; 0 when it does not fit.
TAVREL_MODEL_EXPORT int hmiModbusRegisterCount(const HmiServiceProfile *profile, const QString &type, bool bitArea);
TAVREL_MODEL_EXPORT int hmiModbusDefaultRegisterCount(const QString &type, bool bitArea);

// What the services editor and its check know of the project. Does not own
// the tag and connection vectors.
struct TAVREL_MODEL_EXPORT HmiServicesEditContext
{
    HmiServiceProfileSet profiles;
    const QVector<HmiTag> *tags = nullptr;
    const QVector<HmiConnection> *connections = nullptr;
    std::array<int, 3> runtimePorts{{0, 0, 0}};
};

struct TAVREL_MODEL_EXPORT HmiOpcUaUserRow
{
    QString name;
    QString password;
    QString passwordHash;
};

TAVREL_MODEL_EXPORT bool hmiServiceTagIsSession(const HmiTag &tag);
TAVREL_MODEL_EXPORT bool hmiConnectionUsesSerialPort(const HmiConnection &connection);
TAVREL_MODEL_EXPORT QString hmiNormalizePanelSerialPort(const QString &port);

// Every problem of the document, one message each; empty when acceptable.
TAVREL_MODEL_EXPORT QStringList hmiValidateServices(const QJsonObject &services, const HmiServicesEditContext &context);
TAVREL_MODEL_EXPORT QJsonArray hmiOpcUaUsersJson(const QVector<HmiOpcUaUserRow> &rows, QStringList *messages);
// Replaces every non-empty OPC UA user "password" by its "passwordHash". The
// MQTT broker password stays as entered: the client has to send it.
TAVREL_MODEL_EXPORT void hmiHashServicePasswords(QJsonObject *services);
TAVREL_MODEL_EXPORT QJsonArray hmiOpcUaNodesForPrefix(const QVector<HmiTag> &tags, const QString &prefix);
TAVREL_MODEL_EXPORT void hmiAutoAssignModbusAddresses(QJsonArray *maps, const HmiServiceProfile *modbusProfile);
