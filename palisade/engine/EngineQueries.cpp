// Data queries: everything the gateway and the screens ask of the engine,
// the audit search, the reports with their CSV export, and pack resources.

#include "Engine.h"

#include <foundation/files/ConfinedPath.h>
#include <foundation/files/FileBytes.h>
#include <palisade/shell/RuntimeLog.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

namespace Hmi {

namespace {

// Bound on how many entries auditSearch takes from the history for one search. The action and text
// filters run only on these, so a match beyond them is not found.
constexpr int kAuditScanMax = 5000;

// Pack files that hold credentials or settings, and the folders of history
// and plug-ins: never served as resources.
bool isPrivatePackPath(const QString &relative)
{
    static const QStringList rootFiles = {QStringLiteral("users.json"), QStringLiteral("services.json"),
                                          QStringLiteral("runtime.json"), QStringLiteral("connections.json")};
    static const QStringList folders = {QStringLiteral("data"), QStringLiteral("drivers"), QStringLiteral("services")};
    // Empty parts are dropped, so "data//x" is judged like "data/x".
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // An empty path is not private: a file that does not exist has an empty real path, and it must
    // get through to the "asset not found" answer.
    if (parts.isEmpty())
        return false;
    // The settings files count only in the root: "users.json" is private, "themes/users.json" is
    // not. A private folder counts both by its bare name and as the first part of a longer path.
    if (parts.size() == 1)
        return rootFiles.contains(parts.first(), Qt::CaseInsensitive)
               || folders.contains(parts.first(), Qt::CaseInsensitive);
    return folders.contains(parts.first(), Qt::CaseInsensitive);
}

// What the page may load before the login: the files behind the routes open before it, and the fonts.
bool opensThePage(const QString &relative)
{
    static const QStringList rootFiles = {QStringLiteral("index.json"), QStringLiteral("locales.json")};
    static const QStringList folders = {QStringLiteral("themes"), QStringLiteral("components"), QStringLiteral("fonts")};
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() == 1)
        return rootFiles.contains(parts.first(), Qt::CaseInsensitive);
    return parts.size() > 1 && folders.contains(parts.first(), Qt::CaseInsensitive);
}

// Of the runtime's health what a page needs to start: the answer before the login the pack requires.
QJsonObject pageStart(const QJsonObject &health)
{
    QJsonObject start;
    for (const char *key : {"ok", "version", "httpPort", "wsPort", "deviceWidth", "deviceHeight", "requireLogin"})
        start.insert(QLatin1String(key), health.value(QLatin1String(key)));
    return start;
}

// What a network client may ask before the login the pack requires: what a page needs to start, who
// may log in, and the pack's own files and settings, which hold no value.
bool openBeforeLogin(DataQueryType type)
{
    switch (type) {
    case QueryHealth:
    case QuerySession:
    case QueryIndex:
    case QueryTheme:
    case QueryCatalog:
    case QueryLocales:
    case QueryResource:
        return true;
    default:
        return false;
    }
}

// Passes the first values of tags.json, or the values of recipes.json, through `shown` by their tag.
void hidePackValues(QJsonObject &document, bool tagFile, const std::function<void(const QString &, QJsonValue *)> &shown)
{
    // Handles one value: `shown` gets the tag id found under idKey and may change the value in
    // place. An entry without the value is left alone, so no new key appears in it.
    const auto hide = [&](QJsonObject &entry, const char *idKey, const char *valueKey) {
        const QLatin1String key(valueKey);
        QJsonValue value = entry.value(key);
        if (value.isUndefined())
            return;
        shown(entry.value(QLatin1String(idKey)).toString(), &value);
        entry.insert(key, value);
    };
    const QLatin1String listKey(tagFile ? "tags" : "recipes");
    // A document without its list is returned as it came, not with an empty list added.
    if (!document.contains(listKey))
        return;
    QJsonArray list = document.value(listKey).toArray();
    for (int i = 0; i < list.size(); ++i) {
        // Anything in the list that is not an object keeps its place unchanged.
        if (!list.at(i).isObject())
            continue;
        QJsonObject entry = list.at(i).toObject();
        if (tagFile) {
            hide(entry, "id", "init");
        } else if (entry.contains(QLatin1String("params"))) {
            QJsonArray params = entry.value(QLatin1String("params")).toArray();
            for (int p = 0; p < params.size(); ++p) {
                if (!params.at(p).isObject())
                    continue;
                QJsonObject param = params.at(p).toObject();
                hide(param, "var", "value");
                params.replace(p, param);
            }
            entry.insert(QLatin1String("params"), params);
        }
        list.replace(i, entry);
    }
    document.insert(listKey, list);
}

// A screen file as a display is given it: what runs on the runtime (its actions and scripts, which may
// hold a literal for a password input's tag) stays there, as the screen views leave it out.
QByteArray screenFileAsShown(const QByteArray &bytes, QString *error)
{
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes);
    if (!parsed.isObject()) {
        *error = QStringLiteral("asset not readable");
        return QByteArray();
    }
    QJsonObject screen = parsed.object();
    screen.remove(QLatin1String("scripts"));
    QJsonArray elements = screen.value(QLatin1String("elements")).toArray();
    for (int i = 0; i < elements.size(); ++i) {
        QJsonObject element = elements.at(i).toObject();
        element.remove(QLatin1String("actions"));
        element.remove(QLatin1String("scripts"));
        elements.replace(i, element);
    }
    // Only a screen that had an elements list gets one back.
    if (screen.contains(QLatin1String("elements")))
        screen.insert(QLatin1String("elements"), elements);
    return QJsonDocument(screen).toJson(QJsonDocument::Indented);
}

// Matches at any depth below screens and without case, so "Screens/Main.JSON" is filtered as well.
bool isScreenFile(const QString &path)
{
    return path.startsWith(QLatin1String("screens/"), Qt::CaseInsensitive)
           && path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
}

} // namespace

// Answers through the dataQueryFinished signal, also when the query is refused or fails; a call
// from another thread is dropped without an answer. The request id, type, channel and target are
// copied into the result first, so that the receiver can match it to its question. The branches
// below touch the ok flag only to report a failure.
void Engine::executeDataQuery(const DataQuery &query)
{
    if (!onEngineThread("Engine::executeDataQuery"))
        return;
    DataQueryResult r;
    r.requestId = query.requestId;
    r.type = query.type;
    r.channel = query.channel;
    r.target = query.target;
    // Kept for the whole query, because two of the types allowed before the login still give a
    // shorter answer then.
    const bool beforeLogin = loginMissing(query.channel);
    if (beforeLogin && !openBeforeLogin(query.type)) {
        r.ok = false;
        r.errorText = kLoginRequiredError;
        emit dataQueryFinished(r);
        return;
    }
    // A missing or unreadable bound becomes 0, which the alarm report in reportCsv takes as no
    // bound on that side.
    const qint64 from = query.params.value(QStringLiteral("from")).toLongLong();
    const qint64 to = query.params.value(QStringLiteral("to")).toLongLong();
    switch (query.type) {
    case QuerySession:
        r.result = sessionInfo(query.channel).toVariantMap();
        break;
    case QueryTags: {
        QJsonArray tags = m_tagBus.snapshotJson(m_tagBus.ids(), query.channel);
        // The snapshot covers every tag on the bus, so the password tags have to be treated before
        // the list becomes the result.
        hidePasswordTags(tags);
        r.result = tags.toVariantList();
        break;
    }
    case QueryAlarms:
        r.result = m_alarms.activeJson().toVariantList();
        break;
    case QueryConnections:
        r.result = connectionsJson(m_connectionDefs).toVariantList();
        break;
    case QueryScreen:
        if (!query.target.isEmpty() && m_pack.hasScreen(query.target)) {
            // screenView is given only the screen's id, so the asking channel is handed over in
            // m_viewChannel for the length of the call. The earlier value is put back, so a view
            // built later is not made for this client.
            const QString saved = m_viewChannel;
            m_viewChannel = query.channel;
            r.result = screenView(query.target);
            m_viewChannel = saved;
        } else {
            r.ok = false;
            r.errorText = QStringLiteral("screen not found");
        }
        break;
    case QueryHealth:
        r.result = (beforeLogin ? pageStart(infoJson()) : infoJson()).toVariantMap();
        break;
    case QueryIndex:
        r.result = m_pack.toJson().toVariantMap();
        break;
    case QueryTheme:
        r.result = m_pack.theme.json.toVariantMap();
        break;
    case QueryCatalog:
        r.result = QVariantMap{{QStringLiteral("components"), m_pack.catalog.toJson().toVariantList()}};
        break;
    case QueryLocales:
        r.result = localesJson().toVariantMap();
        break;
    case QueryDiag:
        r.result = diagnostics().toVariantMap();
        break;
    case QueryAudit:
        r.result = auditSearch(from, to, query.params).toVariantList();
        break;
    case QueryAuditExport:
        // The same text as the "audit" report: only the time range narrows it, not the user,
        // action or text filters of the search.
        r.result = reportCsv(QStringLiteral("audit"), from, to);
        break;
    case QueryReports:
        r.result = reportList().toVariantList();
        break;
    case QueryReportExport:
        r.result = reportCsv(query.target, from, to);
        break;
    case QueryTrend: {
        QVariantList items;
        // Each sample goes through shownValue with its own tag id, the same step readPackResource
        // uses for password tags in pack files.
        for (const TrendSample &s : m_history.trendSamples(query.target, from, to))
            items.append(QVariantMap{{QStringLiteral("tagId"), s.tagId},
                                     {QStringLiteral("tsMs"), s.tsMs},
                                     {QStringLiteral("value"), shownValue(s.tagId, s.value)}});
        r.result = QVariantMap{{QStringLiteral("trendId"), query.target}, {QStringLiteral("items"), items}};
        break;
    }
    case QueryTrendExport:
        r.result = trendCsv(query.target, from, to);
        break;
    case QueryAlarmHistory:
        r.result = m_alarms
                       .historyJson(query.params.value(QStringLiteral("severity")).toString(),
                                    query.params.value(QStringLiteral("group")).toString())
                       .toVariantList();
        break;
    case QueryResource: {
        QString error;
        const QByteArray bytes = readPackResource(query.target, beforeLogin, &error);
        // The error text decides, not the bytes: an empty file is a valid answer with no content.
        if (!error.isEmpty()) {
            r.ok = false;
            r.errorText = error;
        } else {
            r.result = bytes;
        }
        break;
    }
    }
    emit dataQueryFinished(r);
}

// The history narrows by time range and user; action and free text are checked here on what it
// returned. The action must match exactly, the text may appear anywhere and in either case.
QJsonArray Engine::auditSearch(qint64 from, qint64 to, const QVariantMap &params) const
{
    const QString action = params.value(QStringLiteral("action")).toString();
    const QString q = params.value(QStringLiteral("q")).toString();
    int limit = params.value(QStringLiteral("limit")).toInt();
    // A missing, non-numeric or negative limit becomes 200.
    if (limit < 1)
        limit = 200;
    QJsonArray hits;
    for (const AuditEntry &e : m_history.auditEntries(from, to, params.value(QStringLiteral("user")).toString(), kAuditScanMax)) {
        if (!action.isEmpty() && e.action != action)
            continue;
        if (!q.isEmpty()) {
            // The fields are joined with spaces and searched as one line, so a search text may run
            // from the end of one field into the next.
            const QString text = QStringList{e.action, e.target, e.detail, e.source, e.channel, e.userId}.join(QLatin1Char(' '));
            if (!text.contains(q, Qt::CaseInsensitive))
                continue;
        }
        hits.append(auditEntryToJson(e));
        if (hits.size() >= limit)
            break;
    }
    return hits;
}

// The ids given here are the ones reportCsv and exportReport understand: two fixed reports, then
// one per trend as "trends:" plus its id. A new kind of report has to be added in all three
// places.
QJsonArray Engine::reportList() const
{
    QJsonArray list{QJsonObject{{QStringLiteral("id"), QStringLiteral("alarms")},
                                {QStringLiteral("name"), translate(QStringLiteral("report.alarms"), QStringLiteral("Alarms"))}},
                    QJsonObject{{QStringLiteral("id"), QStringLiteral("audit")},
                                {QStringLiteral("name"), translate(QStringLiteral("report.audit"), QStringLiteral("Audit"))}}};
    for (const TrendDef &trend : m_pack.trends)
        list.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("trends:") + trend.id},
                                {QStringLiteral("name"), trend.name.isEmpty() ? trend.id : trend.name}});
    return list;
}

// Gives the CSV text for a report id, and an empty string for an id it does not know, which
// exportReport takes as nothing to write.
QString Engine::reportCsv(const QString &reportId, qint64 from, qint64 to)
{
    if (reportId == QLatin1String("alarms")) {
        // With a persistent alarm history the database writes the report. Otherwise it is built
        // from the records held in memory, with the shared header and row format.
        if (m_config.persistAlarmHistory)
            return m_history.exportAlarmsCsv(from, to);
        QString csv = QLatin1String(kAlarmCsvHeader);
        const QVector<AlarmRecord> records = m_alarms.historyQuery(QString(), QString());
        // The records are walked from last to first.
        for (auto it = records.crbegin(); it != records.crend(); ++it) {
            // Both bounds are inclusive, and a bound below 1 is open: from 1000 and to 0 keeps
            // every alarm raised at 1000 ms or later.
            if ((from < 1 || it->raiseMs >= from) && (to < 1 || it->raiseMs <= to))
                csv += alarmCsvRow(*it) + QLatin1Char('\n');
        }
        return csv;
    }
    if (reportId == QLatin1String("audit"))
        return m_history.exportAuditCsv(from, to);
    // The prefix is seven characters long, so "trends:temp" asks for the trend "temp".
    if (reportId.startsWith(QLatin1String("trends:")))
        return trendCsv(reportId.mid(7), from, to);
    return QString();
}

// Writes the report to a file and returns its path, or an empty string when the id is unknown, the
// report is empty, or the folder or file cannot be written. Only a failed write is logged.
QString Engine::exportReport(const QString &reportId, qint64 from, qint64 to)
{
    // Only the reports of the list name a file, so no id can lead the file
    // out of the export folder.
    QString fileName;
    if (reportId == QLatin1String("alarms") || reportId == QLatin1String("audit")) {
        fileName = reportId;
    } else if (reportId.startsWith(QLatin1String("trends:"))) {
        // The trend must exist in the pack, and its id may hold neither a slash of either kind nor
        // "..", because it becomes part of the file name.
        const TrendDef *trend = m_pack.findTrend(reportId.mid(7));
        if (!trend || trend->id.contains(QLatin1Char('/')) || trend->id.contains(QLatin1Char('\\'))
            || trend->id.contains(QLatin1String("..")))
            return QString();
        fileName = QStringLiteral("trends:") + trend->id;
    } else {
        return QString();
    }
    const QString csv = reportCsv(reportId, from, to);
    if (csv.isEmpty())
        return QString();
    // Beside the history: a pack run from a slot is unpacked anew at every start.
    const QDir folder(QDir(m_pack.historyFolder).filePath(QStringLiteral("export")));
    if (!QDir().mkpath(folder.path()))
        return QString();
    // A colon is not allowed in a Windows file name, so "trends:temp" is written as
    // trends_temp.csv. A later export of the same report goes to the same path.
    fileName.replace(QLatin1Char(':'), QLatin1Char('_'));
    const QString path = folder.filePath(fileName + QStringLiteral(".csv"));
    QString error;
    if (!writeFileBytes(path, csv.toUtf8(), &error)) {
        logWarn(QStringLiteral("report export failed %1: %2").arg(path, error));
        return QString();
    }
    return path;
}

// Turns the asked path into a file inside the pack, checks it both as asked and after following
// links, and then filters what the file holds. The order matters: no byte is read before the path
// checks are through. A failure is told by the error text, with empty bytes.
QByteArray Engine::readPackResource(const QString &target, bool beforeLogin, QString *error)
{
    // A pack given as a folder may hold links: they are followed only while they stay in it.
    const QString root = QDir::cleanPath(QDir(m_pack.root).absolutePath());
    const QString file = confinedFilePath(root, target);
    // Cuts off the root and the slash after it: with the root "/srv/pack",
    // "/srv/pack/themes/a.json" becomes "themes/a.json".
    const QString asked = file.mid(root.size() + 1);
    // The root is resolved too, since it may be a link itself and the two paths would then not
    // share a beginning. If "themes/x.json" links to "users.json", the asked path looks harmless
    // and only this one shows that it is private.
    const QString real = QDir(QFileInfo(root).canonicalFilePath()).relativeFilePath(QFileInfo(file).canonicalFilePath());
    if (file.isEmpty() || isPrivatePackPath(asked) || isPrivatePackPath(real)) {
        *error = QStringLiteral("asset path rejected");
        return QByteArray();
    }
    // Both paths must be open, so a link in an open folder does not lead to a closed file. A
    // missing file has an empty real path, so before the login it is answered with the login
    // error, not with "asset not found".
    if (beforeLogin && !(opensThePage(asked) && opensThePage(real))) {
        *error = kLoginRequiredError;
        return QByteArray();
    }
    QFile f(file);
    // A folder is answered like a missing file.
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("asset not found");
        return QByteArray();
    }
    const QByteArray bytes = f.readAll();
    // Either path is enough, so a link elsewhere that leads to a screen file is filtered too.
    if (isScreenFile(asked) || isScreenFile(real))
        return screenFileAsShown(bytes, error);
    const auto named = [&](const char *name) {
        return asked.compare(QLatin1String(name), Qt::CaseInsensitive) == 0
               || real.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    const bool tagFile = named("tags.json");
    const QHash<QString, QString> &secret = passwordTags();
    // Other files, and all files of a pack without password tags, go out byte for byte and are not
    // parsed.
    if ((!tagFile && !named("recipes.json")) || secret.isEmpty())
        return bytes;
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes);
    // With password tags in the pack, a file that cannot be parsed is refused, as its values could
    // not be covered.
    if (!parsed.isObject()) {
        *error = QStringLiteral("asset not readable");
        return QByteArray();
    }
    QJsonObject document = parsed.object();
    // Only values that belong to a password tag are replaced; the others stay as they were read.
    hidePackValues(document, tagFile, [&](const QString &tagId, QJsonValue *value) {
        if (secret.contains(tagId))
            *value = QJsonValue::fromVariant(shownValue(tagId, value->toVariant()));
    });
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

} // namespace Hmi
