#pragma once

// The records of a pack's screens as their files hold them (the screen, its elements, their bindings and
// actions, the screen's scripts) and their one reading: the designer shows and the runtime draws exactly what
// these give of a file. The member defaults are a new record's; a key a file leaves out reads as the reading
// says. What each side keeps beyond the file lies in its own type.

#include <hmi-schema/HmiSchema.h>
#include <hmi-schema/script/ScriptRecords.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <QVector>

namespace Hmi {

bool operator==(const Binding &a, const Binding &b);

// One action of an element event; its value as the file gives it (undefined where it gives none).
struct ActionRecord
{
    QString event;
    QString cmd;
    QString var;
    QJsonValue value; // null unless set; a missing key reads as undefined
    QString screenId;
    QString scriptId;
};

bool operator==(const ActionRecord &a, const ActionRecord &b);

// One element of a screen file.
struct ElementRecord
{
    QString id;
    QString type;
    QString description;
    int x = 0;
    int y = 0;
    int w = 80;
    int h = 40;
    int z = 1;
    QString groupId;
    QJsonObject props;
    QJsonObject params;
    QVector<Binding> bindings;
    QVector<ActionRecord> actions;
};

// One script of a screen, run at its event: its own source, or the library script it names.
struct ScreenScript
{
    QString id;
    QString event;
    QString source;
    QString scriptId;
};

// A screen's own members, without its elements and scripts.
struct ScreenHeader
{
    int schemaVersion = 1;
    QString screenId;
    QString name;
    QString description;
    QString kind = QStringLiteral("page");
    QString templateScreenId;
    QString themeId = QStringLiteral("default");
    int width = 800;
    int height = 480;
    int minLevel = 0;
    QString background = QStringLiteral("surface");
};

// The keys of an element object the element itself holds; every other key of an older file is a prop.
bool isElementMemberKey(const QString &key);

// A prop value as the element holds it: the older "pens" array (texts, or objects of a var or tag and a
// colour) becomes its "var=color,..." text; every other value is kept.
QJsonValue normalizedPropValue(const QString &key, const QJsonValue &value);
// The props with their "pens" normalized.
void normalizePensProp(QJsonObject *props);

// The bindings of an element: an array of binding objects, one binding object, or the older map of prop to
// variable; "varName" and "qualityVar" are the older keys of var and quality, and a binding that names a
// variable but no prop binds "value". A binding that names nothing is dropped.
QVector<Binding> readBindingRecords(const QJsonValue &value);

// An action; an action without an event runs at a click.
ActionRecord readActionRecord(const QJsonObject &object);

// An element: "comment" is the older key of its description, the older keys beside the members are its props
// (under those of "props"; a null one takes the prop away), a missing w reads as 40 and a missing z as 0.
ElementRecord readElementRecord(const QJsonObject &object);

// A screen script: its id is its event where the file gives none.
ScreenScript readScreenScript(const QJsonObject &object);
// The scripts of a screen object; one that names neither an event, a source nor a library script is dropped.
QVector<ScreenScript> readScreenScripts(const QJsonObject &screen);

// A screen's own members: its name is its id where the file gives none, its minLevel within 0..9, and an empty
// background is the theme's surface.
ScreenHeader readScreenHeader(const QJsonObject &screen);

// Whether the panel draws the element: it has a valid id and a type.
bool isDrawnElement(const ElementRecord &element);

// Numbers become doubles, arrays and objects lists and maps, null invalid.
QVariant jsonToVariant(const QJsonValue &value);

// The element as scripts and the panel see it: its props and params as variants, and only the bindings that
// bind a prop to a variable or an expression.
Element scriptElement(const ElementRecord &element);

} // namespace Hmi
