#pragma once

#include <hmi-schema/HmiSchema.h>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

namespace Hmi {

// One action of an element event.
struct Action
{
    QString event;
    QString cmd;
    QString var;
    QVariant value;
    QString screenId;
    QString scriptId;
};

// One element of a screen as scripts and the runtime see it; the fields are
// the keys of the element object in a screen file.
struct Element
{
    QString id;
    QString type;
    int x = 0;
    int y = 0;
    int w = 80;
    int h = 40;
    int z = 0;
    QString groupId;
    QVariantMap props;
    QVariantMap params;
    QVector<Binding> bindings;
    QVector<Action> actions;
};

// One tag of the runtime's tag table and of script analysis; the fields follow
// the keys of a tag object in tags.json.
struct TagDef
{
    QString id;
    QString type = QStringLiteral("BOOL");
    QString comment;
    QString unit;
    QString rw = QStringLiteral("rw");
    QString connectionId;
    QString addrType;
    QString addrOffset;
    int addrBit = -1;
    QString address;
    double min = 0;
    double max = 100;
    bool hasMin = false;
    bool hasMax = false;
    int decimals = 0;
    bool scaleEnabled = false;
    double rawMin = 0;
    double rawMax = 100;
    int cycleMs = 200;
    int timeoutMs = 800;
    QString qualityVar;
    int confirmWrite = 0;
    int minLevel = 0;
    QString scriptAccess = QStringLiteral("rw");
    QString kind = QStringLiteral("plc");
    QString scope = QStringLiteral("global");
    bool persist = false;
    QVariant init;
    bool scanAlways = false;
};

// One task of tasks.json.
struct TaskDef
{
    QString id;
    QString description;
    QString event;
    QStringList tags;
    QString mode = QStringLiteral("any");
    int debounceMs = 0;
    int cycleMs = 0;
    QString atTime;
    QString scriptId;
    QString source;
};

// Scripts never see 64-bit values, nor tags whose script access is "deny".
bool tagTypeIsWideNumeric(const QString &type);
bool tagTypeIsScriptDenied(const QString &type, const QString &scriptAccess);

} // namespace Hmi
