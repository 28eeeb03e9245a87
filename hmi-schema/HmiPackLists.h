#pragma once

// The records of a pack's alarms, trends, recipes and users as alarms.json, trends.json, recipes.json and users.json
// hold them, and their one reading: the designer shows and the runtime runs exactly what these give of a file. What
// each side keeps beyond the file (the designer's secret being typed, its written form, a recipe value's text as its
// page edits it) lies in its own type.

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVector>

namespace Hmi {

// One alarm of alarms.json.
struct AlarmDef
{
    QString id;
    QString description;
    QString message;
    QString messageKey;
    QString severity = QStringLiteral("alarm");
    QString var;
    QString group;
    QString mode = QStringLiteral("bool");
    double limit = 0;
    double min = 0;
    double max = 100;
    bool ackRequired = true;
    bool sound = false;
    bool retainHistory = true;
};

// The alarm object as both sides read it: its condition under "condition" of an older file, else "mode".
AlarmDef readAlarmDef(const QJsonObject &object);

struct TrendPen
{
    QString var;
    QString color;
};

// One trend of trends.json.
struct TrendDef
{
    QString id;
    QString name;
    QString description;
    double min = 0;
    double max = 100;
    int intervalMs = 200;
    int capacity = 80;
    int historyCapacity = 86400;
    bool persist = false;
    QVector<TrendPen> pens;
};

// The bounds a trend's sampling is read within: a shorter interval would keep the sampler spinning, a longer
// buffer hold more than a panel's memory.
constexpr int kTrendMinIntervalMs = 50;
constexpr int kTrendMinCapacity = 8;
constexpr int kTrendMaxCapacity = 4096;
constexpr int kTrendDefaultHistoryCapacity = 86400;

// The trend object as both sides read it: its name the id where it has none, its pens an array of objects or a
// text of "var=color" pairs; a pen without a variable is dropped.
TrendDef readTrendDef(const QJsonObject &object);

struct RecipeParam
{
    QString var;
    QVariant value; // a bool, a number or a text; none for any other JSON value
    QJsonValue json{QJsonValue::Undefined}; // the value as the file gave it, absent included
};

// One recipe of recipes.json.
struct RecipeDef
{
    QString id;
    QString name;
    QString description;
    bool persist = true;
    QVector<RecipeParam> params;
};

// The recipe object as both sides read it: its name the id where it has none; a value without a variable is
// dropped, as no tag takes it.
RecipeDef readRecipeDef(const QJsonObject &object);

// One user of users.json: only the hash of the user's secret is ever held.
struct UserRecord
{
    QString id;
    QString name;
    QString description;
    int level = 0;
    QString secretKind = QStringLiteral("pin");
    QString pinHash;
};

// "password" for the kinds that name one (in any case, or in Chinese), else "pin".
QString normalizeSecretKind(const QString &kind);

// The user object as both sides read it: level 0..9, the kind of secret under "secretKind" (or "kind" of an older
// file), the stored hash only where it is a well-formed one. A plain "pin" is never read here.
UserRecord readUserRecord(const QJsonObject &object);

// The settings of users.json.
struct UserSettingsRecord
{
    bool requireLogin = false;
    int inactivityTimeoutSec = 0;
    int guestLevel = 0;
};

// A setting left out, or the login and timeout settings given as a value of another type, read as `fallback`'s: a
// mistyped value never turns the login or the timeout off. A guest level that is no whole number is the lowest.
UserSettingsRecord readUserSettingsRecord(const QJsonObject &settings, const UserSettingsRecord &fallback = {});

} // namespace Hmi
