// The alarm definitions, the alarm history and the active test.

#include "HmiModel.h"
#include "HmiModelJson.h"

#include <QLocale>

#include <cmath>
#include <limits>

using namespace HmiModelJson;

namespace {

// Converts alarm definitions and history records between JSON and memory, tests whether an alarm
// is active, and parses a compact text form of alarm lines. Lists pass through the shared
// templates, which drop entries without an id on reading. Definitions are written sparsely, so
// most fields appear only when they differ from their default. The active test depends solely on
// the definition and the map of variable texts passed in; it neither reads nor changes the
// history.
qint64 readMillis(const QJsonObject &o, const char *key)
{
    const double d = keyDouble(o, key, 0);
    // Out-of-range values are bounded instead of converted undefined.
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    // The bounds above lie just inside the 64-bit range, which ends near 9.22e18, so this cast
    // cannot overflow. A fraction is cut toward zero: 1500.9 becomes 1500.
    return qint64(std::trunc(d));
}

// The C locale makes the dot the decimal sign on every system. With group separators rejected,
// 1,234.5 fails instead of being read as 1234.5.
bool parseAlarmValue(const QString &text, double *out)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    *out = c.toDouble(text.trimmed(), &ok);
    return ok;
}

} // namespace

HmiAlarmDef HmiAlarmDef::fromJson(const QJsonObject &object)
{
    HmiAlarmDef a;
    // Only the base part is assigned, so a field declared in HmiAlarmDef itself would keep its
    // default and need its own reading here.
    static_cast<Hmi::AlarmDef &>(a) = Hmi::readAlarmDef(object);
    return a;
}

QJsonObject HmiAlarmDef::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    if (!description.isEmpty())
        o.insert(QLatin1String("description"), description);
    o.insert(QLatin1String("message"), message);
    if (!messageKey.isEmpty())
        o.insert(QLatin1String("messageKey"), messageKey);
    o.insert(QLatin1String("severity"), severity.isEmpty() ? QStringLiteral("alarm") : severity);
    if (!var.isEmpty())
        o.insert(QLatin1String("var"), var);
    if (!group.isEmpty())
        o.insert(QLatin1String("group"), group);
    // An empty mode means bool, and neither is written. A spelling such as Bool differs here and
    // is written out, though the active test treats it as bool.
    const QString effectiveMode = mode.isEmpty() ? QStringLiteral("bool") : mode;
    if (effectiveMode != QLatin1String("bool"))
        o.insert(QLatin1String("mode"), effectiveMode);
    // The condition test lowers the mode, so the limits are written for any letter case.
    const QString lowered = effectiveMode.toLower();
    if (lowered == QLatin1String("hi") || lowered == QLatin1String("lo"))
        o.insert(QLatin1String("limit"), limit);
    // Each mode stores just the bounds its test uses, so an alarm changed from in to hi loses min
    // and max on the next save.
    if (lowered == QLatin1String("in") || lowered == QLatin1String("out")) {
        o.insert(QLatin1String("min"), min);
        o.insert(QLatin1String("max"), max);
    }
    if (!ackRequired)
        o.insert(QLatin1String("ackRequired"), false);
    if (sound)
        o.insert(QLatin1String("sound"), true);
    if (!retainHistory)
        o.insert(QLatin1String("retainHistory"), false);
    return o;
}

HmiAlarmRecord HmiAlarmRecord::fromJson(const QJsonObject &object)
{
    HmiAlarmRecord r;
    r.id = keyText(object, "id");
    r.message = keyText(object, "message");
    r.severity = keyText(object, "severity");
    r.state = keyText(object, "state");
    r.raisedMs = readMillis(object, "raisedMs");
    r.goneMs = readMillis(object, "goneMs");
    r.ackedMs = readMillis(object, "ackedMs");
    return r;
}

QJsonObject HmiAlarmRecord::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("message"), message);
    o.insert(QLatin1String("severity"), severity);
    o.insert(QLatin1String("state"), state);
    // A time of zero or less counts as not set and is left out; the reader turns the missing key
    // back into 0.
    if (raisedMs > 0)
        o.insert(QLatin1String("raisedMs"), double(raisedMs));
    if (goneMs > 0)
        o.insert(QLatin1String("goneMs"), double(goneMs));
    if (ackedMs > 0)
        o.insert(QLatin1String("ackedMs"), double(ackedMs));
    return o;
}

QVector<HmiAlarmDef> hmiAlarmsFromJson(const QJsonValue &value)
{
    return readIdList<HmiAlarmDef>(value, QLatin1String("alarms"));
}

QJsonArray hmiAlarmsToJson(const QVector<HmiAlarmDef> &alarms)
{
    return writeList(alarms);
}

QVector<HmiAlarmRecord> hmiAlarmHistoryFromJson(const QJsonValue &value)
{
    return readIdList<HmiAlarmRecord>(value, QLatin1String("history"));
}

QJsonArray hmiAlarmHistoryToJson(const QVector<HmiAlarmRecord> &history)
{
    return writeList(history);
}

// Without a variable, a map or an entry for the variable the alarm is inactive. The lookup in the
// map is case-sensitive.
bool hmiAlarmIsActive(const HmiAlarmDef &alarm, const QHash<QString, QString> *values)
{
    if (alarm.var.isEmpty() || !values)
        return false;
    const auto it = values->constFind(alarm.var);
    if (it == values->constEnd())
        return false;
    const QString &text = it.value();
    const QString mode = alarm.mode.toLower();
    // Bool mode accepts exactly 1, or true in any letter case. The text is not trimmed and not
    // read as a number, so 1.0 is inactive.
    if (mode.isEmpty() || mode == QLatin1String("bool"))
        return text == QLatin1String("1") || sameText(text, QStringLiteral("true"));
    double x = 0;
    // Text that is no number leaves the alarm inactive in the numeric modes, out included.
    if (!parseAlarmValue(text, &x))
        return false;
    // Hi and lo exclude the limit itself: with a limit of 80 the value 80 is inactive and 80.5 is
    // active for hi.
    if (mode == QLatin1String("hi"))
        return x > alarm.limit;
    if (mode == QLatin1String("lo"))
        return x < alarm.limit;
    // Both ends belong to the range, and out leaves them out to match: with 10 to 20, the value 20
    // is in and 20.1 is out.
    if (mode == QLatin1String("in"))
        return alarm.min <= x && x <= alarm.max;
    if (mode == QLatin1String("out"))
        return x < alarm.min || x > alarm.max;
    return false;
}

int hmiIndexOfId(const QVector<HmiAlarmDef> &alarms, const QString &id)
{
    return indexOfIdIn(alarms, id);
}

namespace Hmi {

// Reads pieces split by semicolons, each as id|severity|message or id|message. From
// "A1|warning|Low oil;A2|Stop;A3" come two lines: A1 as given and A2 with severity alarm, while A3
// has no message part and is skipped.
QVector<AlarmLine> parseAlarmLines(const QString &text)
{
    QVector<AlarmLine> out;
    for (const QString &piece : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = piece.trimmed();
        if (t.isEmpty())
            continue;
        const QStringList parts = t.split(QLatin1Char('|'));
        AlarmLine line;
        if (parts.size() >= 3) {
            line.id = parts.at(0).trimmed();
            // An empty severity stays empty in this form; the default alarm is set only in the
            // two-part form. Parts after the third are ignored.
            line.severity = parts.at(1).trimmed();
            line.message = parts.at(2).trimmed();
        } else if (parts.size() == 2) {
            line.id = parts.at(0).trimmed();
            line.severity = QStringLiteral("alarm");
            line.message = parts.at(1).trimmed();
        } else {
            continue;
        }
        if (!line.id.isEmpty())
            out.append(line);
    }
    return out;
}

} // namespace Hmi
