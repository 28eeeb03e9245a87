#pragma once

#include <QChar>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace Hmi {

// A name and its value, as read from a "name=value" item.
struct NameValue
{
    QString name;
    QString value;
};

// The binding of one element prop to a variable.
struct Binding
{
    QString prop;
    QString var;
    QString quality;
    QString expr;

    // Names neither a prop, a variable, a quality variable nor an expression.
    bool isEmpty() const { return prop.isEmpty() && var.isEmpty() && quality.isEmpty() && expr.isEmpty(); }
};

// One row of a state table: the state key and its look.
struct StateRow
{
    QString value;
    QString color;
    QString image;
    QString text;
};

// One script of the project's script library.
struct ScriptLibDef
{
    QString id;
    QString description;
    QString source;
};

// The text split at every separator, each piece trimmed, empty pieces dropped.
QStringList splitOptions(const QString &text, QChar separator);

// "A=1; B = 2,C" gives A/1, B/2, C/C; ";" separates like ",".
QVector<NameValue> parsePairs(const QString &text);

// Not empty; letters and digits of any script and "_" only.
bool isValidId(const QString &text);

// The longest screen id in UTF-8 bytes: its file "<id>.json" and a save's
// temporary ".<id>.json.part-<16 hex digits>" beside it must fit the 255
// bytes a file name may have.
constexpr int kMaxScreenIdBytes = 227;

// The panel's display size where runtime.json names none; the designer shows such a project at it alike.
constexpr int kUnnamedDeviceWidth = 1280;
constexpr int kUnnamedDeviceHeight = 800;

// The one rule of a screen id, wherever one is taken, read or written: a
// valid id (isValidId) of at most kMaxScreenIdBytes bytes.
bool isValidScreenId(const QString &text);

// The template screen drawn under a screen of the given kind, empty for none.
QString resolveTemplateScreenId(const QString &kind, const QString &templateScreenId,
                                const QString &defaultTemplateScreenId);

// A number in the C locale without group separators; false for anything else
// and for infinities and NaN.
bool parseCNumber(const QString &text, double *out);

// The initial value of a tag of the type from its "init" JSON value: a bool
// for BOOL, a text for STRING, a double (or none) for every other type.
QVariant tagInitFromJson(const QJsonValue &value, const QString &type);

} // namespace Hmi
