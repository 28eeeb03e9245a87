#pragma once

#include <hmi-schema/HmiPackRecords.h>
#include <hmi-schema/script/ScriptRecords.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace Hmi {

using TagTable = QHash<QString, TagDef>;

bool loadTagsJson(TagTable &tags, const QString &path);
// The tag's definition, or the defaults of an unknown one; valid while the table is unchanged.
const TagDef &tagDefOf(const TagTable &tags, const QString &id);
void putTagDef(TagTable &tags, const TagDef &def);
QVariant readTagInit(const QJsonObject &tag, const QString &type);
// How a write is fitted to its tag. Coerce (the operator's screens, scripts) turns the value into the
// tag's type, clamps it to the tag's limits and rounds REALs to their decimals. Keep (a recipe's stored
// values) does the same but keeps a REAL's digits, as the recipe holds them. Exact (a write from outside:
// a service or a network client) stores the value as given or refuses it.
enum class TagWriteCheck { Coerce, Keep, Exact };

// Empty status, or "readonly" for a tag with access "r"; an exact check also gives "type" for a
// value that is not one of the tag's type and "range" for one outside its type or its min and max.
QString coerceTagWrite(const TagTable &tags, const QString &id, const QVariant &value, QVariant *out = nullptr,
                       QString *error = nullptr, TagWriteCheck check = TagWriteCheck::Coerce);
// The reason a value outside low..high is refused with.
QString outOfRangeReason(double low, double high);
bool isNumericTagType(const QString &type);
bool is64BitTagType(const QString &type);
bool isScriptDenied(const QString &type, const QString &scriptAccess);

// A connection as the pack's one reading gives it, with what the runtime learns of its link.
struct ConnectionDef : ConnectionRecord
{
    QString quality = QStringLiteral("uncertain");
    // What the driver says it cannot do, for the connection lists of the API.
    QString error;
};

using ConnectionTable = QHash<QString, ConnectionDef>;

bool loadConnectionsJson(ConnectionTable &connections, const QString &path);
ConnectionDef connectionOf(const ConnectionTable &connections, const QString &id);
bool isConnectionEnabled(const ConnectionTable &connections, const QString &id);
void setConnectionQuality(ConnectionTable &connections, const QString &id, const QString &quality);
void setConnectionError(ConnectionTable &connections, const QString &id, const QString &text);
QStringList connectionTagIds(const ConnectionTable &connections, const QString &id);
QJsonArray connectionsJson(const ConnectionTable &connections);

} // namespace Hmi
