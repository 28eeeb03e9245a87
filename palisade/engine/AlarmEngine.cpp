/*
 * Keeps the list of current alarms and the history of finished ones. evaluate() compares each
 * definition with the tag bus and moves its record between the states active, acked and gone;
 * acknowledge() supplies the operator's part, and setSystemAlarm() handles alarms that have no
 * definition. A record that needs acknowledgement leaves the active list only once it is both
 * cleared and acknowledged, in either order. Finished records go through moveToHistory(), which
 * keeps them in memory and, when persistence is on, in the store or else in a file. Changes to the
 * active list are announced by alarmsChanged.
 */
#include "AlarmEngine.h"
#include <palisade/tagbus/TagBus.h>

#include <foundation/files/FileBytes.h>

#include <palisade/shell/RuntimeLog.h>

#include <hmi-schema/script/ScriptValue.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>

namespace Hmi {

AlarmEngine::AlarmEngine(QObject *parent)
    : QObject(parent)
{
}

void AlarmEngine::setDefinitions(const QVector<AlarmDef> &defs)
{
    definitions = defs;
}

// Zero or a negative number means 200. Records already in memory are not trimmed here; that
// happens when the next one is added.
void AlarmEngine::setMaxHistory(int n)
{
    maxHistory = n > 0 ? n : 200;
    if (persist && store)
        store->setAlarmCapacity(maxHistory);
}

// Null for an id without a definition, as with system alarms. The pointer refers into definitions
// and must not be kept past setDefinitions().
const AlarmDef *AlarmEngine::findDefinition(const QString &id) const
{
    for (const AlarmDef &def : definitions) {
        if (def.id == id)
            return &def;
    }
    return nullptr;
}

// The limits of hi and lo are exclusive and the range of in is inclusive: with a limit of 80, hi
// holds at 80.1 but not at 80; with 10 to 20, in holds at 10 and at 20, where out does not. Any
// other mode takes the value's truth. No bus or an empty variable means the alarm does not hold.
bool AlarmEngine::condition(const AlarmDef &def, const TagBus *bus)
{
    if (!bus || def.var.isEmpty())
        return false;
    const QVariant value = bus->value(def.var).value;
    double number = 0;
    if (value.type() == QVariant::String) {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        // A text that is not a number is compared as 0.
        if (!ok)
            number = 0;
    } else {
        number = value.toDouble();
    }
    if (def.mode == QLatin1String("hi"))
        return number > def.limit;
    if (def.mode == QLatin1String("lo"))
        return number < def.limit;
    if (def.mode == QLatin1String("in"))
        return def.min <= number && number <= def.max;
    if (def.mode == QLatin1String("out"))
        return number < def.min || number > def.max;
    return toBool(value);
}

// One pass over the definitions, with a single time stamp for all its changes. Active records
// whose id has no definition are not touched.
void AlarmEngine::evaluate(const TagBus *bus)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    bool changed = false;
    // The first active record of each id, indexed once per pass (again after a removal).
    QHash<QString, int> byId;
    const auto reindex = [&]() {
        byId.clear();
        // Walks backwards so that, for a repeated id, the earliest record is inserted last and
        // replaces the later ones.
        for (int i = active.size() - 1; i >= 0; --i)
            byId.insert(active.at(i).id, i);
    };
    reindex();
    for (const AlarmDef &def : qAsConst(definitions)) {
        const bool holds = condition(def, bus);
        const int index = byId.value(def.id, -1);
        if (holds) {
            if (index < 0) {
                AlarmRecord r;
                r.id = def.id;
                r.message = def.message;
                r.severity = def.severity;
                r.group = def.group;
                r.state = QStringLiteral("active");
                r.raiseMs = now;
                active.append(r);
                // Indexed at once, so that another definition with the same id finds this record
                // in the same pass and does not append a second one.
                byId.insert(r.id, active.size() - 1);
                logInfo(QStringLiteral("alarm raise %1 severity=%2 message=%3").arg(def.id, def.severity, def.message));
                emit alarmRaised(def.id, def.sound);
                changed = true;
            } else if (active.at(index).state == QLatin1String("gone")) {
                AlarmRecord &r = active[index];
                r.state = QStringLiteral("active");
                r.raiseMs = now;
                r.clearMs = 0;
                logInfo(QStringLiteral("alarm raise %1 severity=%2 message=%3").arg(def.id, def.severity, def.message));
                changed = true;
            }
            continue;
        }
        // Nothing to clear: either there is no record, or it is already gone and waits for its
        // acknowledgement.
        if (index < 0 || active.at(index).state == QLatin1String("gone"))
            continue;
        AlarmRecord &r = active[index];
        r.clearMs = now;
        logInfo(QStringLiteral("alarm clear %1").arg(def.id));
        // Must be read before the state is overwritten in the next line.
        const bool acked = r.state == QLatin1String("acked");
        r.state = QStringLiteral("gone");
        if (acked || !def.ackRequired) {
            // Copied first, because r refers into the vector and is no longer valid once the entry
            // is removed. Later entries then move up by one, so record 2 becomes 1, and the index
            // has to be rebuilt for the definitions still to come.
            const AlarmRecord done = r;
            active.remove(index);
            reindex();
            moveToHistory(done);
        }
        changed = true;
    }
    // One signal for the whole pass, however many alarms changed.
    if (changed)
        emit alarmsChanged();
}

// Acts on the first record with the id and returns false if there is none. An alarm that still
// holds stays in the list as acked until evaluate() sees it clear, and then enters the history as
// gone; one that was already gone enters it here as acked.
bool AlarmEngine::acknowledge(const QString &id, const QString &userId)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < active.size(); ++i) {
        if (active.at(i).id != id)
            continue;
        AlarmRecord &r = active[i];
        r.ackMs = now;
        r.ackUser = userId;
        // The old state decides whether the record is finished, so it is read before acked
        // replaces it.
        const bool gone = r.state == QLatin1String("gone");
        r.state = QStringLiteral("acked");
        if (gone) {
            const AlarmRecord done = r;
            active.remove(i);
            moveToHistory(done);
        }
        emit alarmsChanged();
        return true;
    }
    return false;
}

// The caller passes the present condition and may repeat it: an unchanged message does nothing, a
// changed one is updated in place without a new raise or raise time. When the condition ends, the
// record goes to the history at once, acknowledged or not.
void AlarmEngine::setSystemAlarm(const QString &id, const QString &message, bool holds)
{
    const auto found =
        std::find_if(active.begin(), active.end(), [&](const AlarmRecord &r) { return r.id == id; });
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (holds && found != active.end()) {
        if (found->message == message)
            return;
        found->message = message;
    } else if (holds) {
        AlarmRecord r;
        r.id = id;
        r.message = message;
        r.severity = QStringLiteral("alarm");
        r.group = QStringLiteral("system");
        r.state = QStringLiteral("active");
        r.raiseMs = now;
        active.append(r);
        logWarn(QStringLiteral("alarm raise %1 severity=%2 message=%3").arg(id, r.severity, message));
        emit alarmRaised(id, false);
    } else if (found != active.end()) {
        // A copy, since erase() makes the iterator invalid.
        AlarmRecord done = *found;
        done.clearMs = now;
        done.state = QStringLiteral("gone");
        active.erase(found);
        logInfo(QStringLiteral("alarm clear %1").arg(id));
        moveToHistory(done);
    } else {
        return;
    }
    emit alarmsChanged();
}

// A definition can opt out of the history; a record without a definition is always kept. The file
// is written only when persistence is on and the store is not open.
void AlarmEngine::moveToHistory(const AlarmRecord &record)
{
    const AlarmDef *def = findDefinition(record.id);
    if (def && !def->retainHistory)
        return;
    if (persist && storeOpen())
        store->appendAlarm(record);
    history.append(record);
    // A loop, because maxHistory may have been lowered since: going from 200 to 50 drops many
    // records at once, oldest first.
    while (history.size() > maxHistory)
        history.removeFirst();
    if (persist && !storeOpen() && !historyPath.isEmpty())
        saveHistoryFile();
}

// Rewrites the whole list each time. QSaveFile writes to a temporary file and replaces the old one
// only on commit, so a failed write leaves the previous history in place.
void AlarmEngine::saveHistoryFile() const
{
    QJsonArray list;
    for (const AlarmRecord &r : history)
        list.append(alarmRecordToJson(r));
    QDir().mkpath(QFileInfo(historyPath).absolutePath());
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{QStringLiteral("schemaVersion"), 1}, {QStringLiteral("history"), list}})
            .toJson(QJsonDocument::Compact);
    QSaveFile file(historyPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !commitSaveFile(file, bytes.size()))
        logWarn(QStringLiteral("history write failed %1: %2").arg(historyPath, file.errorString()));
}

void AlarmEngine::loadHistory()
{
    history.clear();
    if (!persist)
        return;
    if (storeOpen()) {
        const QVector<AlarmRecord> newest = store->alarmHistory(QString(), QString(), maxHistory);
        // Walked in reverse to turn a newest-first list into the order of history, where the
        // oldest record is in front and is dropped first.
        for (auto it = newest.crbegin(); it != newest.crend(); ++it)
            history.append(*it);
        return;
    }
    QFile file(historyPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Text that does not parse yields no records. The list is taken in file order, which is the
    // order in which history was saved.
    for (const QJsonValue &v : QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("history")).toArray())
        history.append(alarmRecordFromJson(v.toObject()));
}

// Includes gone records that still wait for an acknowledgement.
QJsonArray AlarmEngine::activeJson() const
{
    QJsonArray list;
    for (const AlarmRecord &r : active)
        list.append(alarmRecordToJson(r));
    return list;
}

// Asks the store when it is in use, otherwise filters the list in memory, newest first. An empty
// severity set or group does not restrict the result, and the group is compared without case.
QVector<AlarmRecord> AlarmEngine::historyQuery(const QString &severities, const QString &group) const
{
    if (persist && storeOpen())
        return store->alarmHistory(severities, group, maxHistory);
    const QSet<QString> wanted = severitySet(severities);
    QVector<AlarmRecord> result;
    for (auto it = history.crbegin(); it != history.crend(); ++it) {
        if ((wanted.isEmpty() || wanted.contains(it->severity.toLower()))
            && (group.isEmpty() || group.compare(it->group, Qt::CaseInsensitive) == 0))
            result.append(*it);
    }
    return result;
}

QJsonArray AlarmEngine::historyJson(const QString &severities, const QString &group) const
{
    QJsonArray list;
    for (const AlarmRecord &r : historyQuery(severities, group))
        list.append(alarmRecordToJson(r));
    return list;
}

} // namespace Hmi
