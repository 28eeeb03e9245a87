/*
 * Turns script library and task records into JSON and builds the word list for the script editor's
 * completer. The single-record writers do the work, and the array writers run them over a vector
 * in its given order. Optional fields that are empty or at their default are left out of the
 * object.
 */
#include "HmiScriptFiles.h"

#include <hmi-schema/script/ScriptVocabulary.h>

namespace Hmi {

namespace {

template <typename Record>
QJsonArray arrayOf(const QVector<Record> &records, QJsonObject (*write)(const Record &))
{
    QJsonArray out;
    for (const Record &r : records)
        out.append(write(r));
    return out;
}

} // namespace

QJsonObject scriptLibToJson(const ScriptLibDef &lib)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), lib.id);
    if (!lib.description.isEmpty())
        o.insert(QStringLiteral("description"), lib.description);
    o.insert(QStringLiteral("source"), lib.source);
    return o;
}

QJsonArray scriptLibsToJson(const QVector<ScriptLibDef> &libs)
{
    return arrayOf(libs, &scriptLibToJson);
}

QJsonObject taskToJson(const TaskDef &task)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), task.id);
    o.insert(QStringLiteral("event"), task.event);
    if (!task.description.isEmpty())
        o.insert(QStringLiteral("description"), task.description);
    if (!task.tags.isEmpty())
        o.insert(QStringLiteral("tags"), QJsonArray::fromStringList(task.tags));
    // An empty mode and "any" both end up as no key.
    if (!task.mode.isEmpty() && task.mode != QLatin1String("any"))
        o.insert(QStringLiteral("mode"), task.mode);
    if (task.debounceMs > 0)
        o.insert(QStringLiteral("debounceMs"), task.debounceMs);
    if (task.cycleMs > 0)
        o.insert(QStringLiteral("cycleMs"), task.cycleMs);
    if (!task.atTime.isEmpty())
        o.insert(QStringLiteral("atTime"), task.atTime);
    // A script id that is not blank wins over inline source, so the object holds one of the two
    // keys or neither.
    const QString scriptId = task.scriptId.trimmed();
    if (!scriptId.isEmpty())
        o.insert(QStringLiteral("scriptId"), scriptId);
    else if (!task.source.isEmpty())
        o.insert(QStringLiteral("source"), task.source);
    return o;
}

QJsonArray tasksToJson(const QVector<TaskDef> &tasks)
{
    return arrayOf(tasks, &taskToJson);
}

QStringList scriptCompletionWords(const QStringList &tagIds, const QStringList &screenIds)
{
    QStringList host = scriptHostMembers;
    QStringList math = scriptMathFunctions;
    QStringList ctx = scriptCtxFields;
    host.sort(Qt::CaseSensitive);
    math.sort(Qt::CaseSensitive);
    ctx.sort(Qt::CaseSensitive);
    QStringList words;
    for (const QString &name : qAsConst(host))
        words << QStringLiteral("hmi.") + name + QLatin1Char('(');
    for (const QString &name : qAsConst(math))
        words << QStringLiteral("Math.") + name + QLatin1Char('(');
    for (const QString &name : qAsConst(ctx))
        words << QStringLiteral("hmi.ctx.") + name;
    // Pump1 is offered with its quotes, as 'Pump1'; an empty id would give a bare pair of quotes
    // and is skipped.
    for (const QStringList *ids : {&tagIds, &screenIds}) {
        for (const QString &id : *ids) {
            if (!id.isEmpty())
                words << QLatin1Char('\'') + id + QLatin1Char('\'');
        }
    }
    // A tag and a screen may share an id; the first copy stays, which keeps the group order.
    words.removeDuplicates();
    return words;
}

} // namespace Hmi
