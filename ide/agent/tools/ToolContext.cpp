/*
 * Keeps the state that a chat session's tools share between calls. Write results pass through
 * noteWriteResult and the note methods into three sets of normalised paths, which resetTurnChanges
 * empties. Closed topics and content kinds are stored as simplified keys, so lookups simplify
 * their text the same way. Only the project finder is shared by all contexts of the process.
 */
#include "ToolContext.h"

#include "ToolUtil.h"

#include <QJsonArray>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace {

// A function-local static is built on first use, so the finder exists however early it is
// installed. The reference lets setProjectFinder replace it in place.
ToolContext::ProjectFinder &projectFinder()
{
    static ToolContext::ProjectFinder finder;
    return finder;
}

} // namespace

ToolContext::ToolContext(QObject *owner) : m_owner(owner) {}

void ToolContext::note(QSet<QString> &set, const QString &path)
{
    const QString normalized = ToolUtil::normalizePath(path);
    if (!normalized.isEmpty())
        set.insert(normalized);
    m_turnChanged = true;
}

QString ToolContext::grantConfirmation()
{
    m_confirmationToken = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return m_confirmationToken;
}

bool ToolContext::consumeConfirmation(const QString &token)
{
    // The empty check matters: with no token granted, a blank answer would otherwise equal the
    // cleared member and pass. A wrong token leaves the granted one valid.
    if (m_confirmationToken.isEmpty() || token.trimmed() != m_confirmationToken)
        return false;
    m_confirmationToken.clear();
    return true;
}

void ToolContext::noteWritten(const QString &path)
{
    note(m_written, path);
}

void ToolContext::noteCreated(const QString &path)
{
    note(m_created, path);
}

void ToolContext::noteDeleted(const QString &path)
{
    note(m_deleted, path);
}

void ToolContext::noteRenamed(const QString &oldPath, const QString &newPath)
{
    // A rename counts as one deletion plus one creation; neither path enters m_written.
    note(m_deleted, oldPath);
    note(m_created, newPath);
}

void ToolContext::noteWriteResult(const QJsonObject &data, const QString &path, bool written)
{
    const bool created = data.value(QStringLiteral("created")).toBool();
    const QJsonArray writtenPaths = data.value(QStringLiteral("written_paths")).toArray();
    // Without written_paths the caller's path stands in; with them it is ignored.
    if (writtenPaths.isEmpty()) {
        if (created && !path.trimmed().isEmpty())
            noteCreated(path);
        if (written && !path.trimmed().isEmpty())
            noteWritten(path);
        return;
    }
    QSet<QString> createdPaths;
    for (const QJsonValue &value : data.value(QStringLiteral("created_paths")).toArray()) {
        const QString entry = value.toString().trimmed();
        if (!entry.isEmpty())
            createdPaths.insert(entry);
    }
    for (const QJsonValue &value : writtenPaths) {
        const QString entry = value.toString().trimmed();
        if (entry.isEmpty())
            continue;
        // With created true, an empty created_paths means every written path is new. Example:
        // written a and b, created_paths only b: a is noted as written, b as both. The texts are
        // compared before normalising, so both lists must spell a path alike.
        if (created && (createdPaths.isEmpty() || createdPaths.contains(entry)))
            noteCreated(entry);
        if (written)
            noteWritten(entry);
    }
}

void ToolContext::resetTurnChanges()
{
    m_turnChanged = false;
    m_written.clear();
    m_created.clear();
    m_deleted.clear();
}

void ToolContext::setTurnBackupWait(BackupWait wait)
{
    m_backupWait = std::move(wait);
    m_backupFailure.clear();
}

QString ToolContext::waitForTurnBackup()
{
    // The exchange empties the member before the wait runs, so the worker is waited for once;
    // later calls return the kept answer.
    if (m_backupWait)
        m_backupFailure = std::exchange(m_backupWait, BackupWait())();
    return m_backupFailure;
}

QStringList ToolContext::writtenPathList() const
{
    QStringList paths = m_written.values();
    std::sort(paths.begin(), paths.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return paths;
}

void ToolContext::rememberContentKind(const QString &kind)
{
    const QString key = kind.trimmed().toLower();
    if (!key.isEmpty() && !hasContentKind(key))
        m_contentKinds.append(key);
}

bool ToolContext::hasContentKind(const QString &kind) const
{
    const QString key = kind.trimmed().toLower();
    return !key.isEmpty() && m_contentKinds.contains(key, Qt::CaseInsensitive);
}

void ToolContext::closeDiscoveryTopic(const QString &topic)
{
    // Empty keys must stay out: every text contains the empty string, so one would match any
    // topic.
    const QString key = ToolUtil::looseKey(topic);
    if (!key.isEmpty())
        closedTopics.insert(key);
}

bool ToolContext::isClosedTopic(const QString &text) const
{
    const QString key = ToolUtil::looseKey(text);
    if (key.isEmpty())
        return false;
    if (closedTopics.contains(key))
        return true;
    for (const QString &topic : closedTopics) {
        if (topic.isEmpty())
            continue;
        // The shorter key needs at least 3 characters: key "pid" matches a closed "pidcompact",
        // key "pi" does not. touchesClosedTopic has no such minimum.
        if ((topic.contains(key) || key.contains(topic)) && qMin(topic.size(), key.size()) >= 3)
            return true;
    }
    return false;
}

bool ToolContext::touchesClosedTopic(const QString &text) const
{
    if (closedTopics.isEmpty())
        return false;
    const QString key = ToolUtil::looseKey(text);
    if (key.isEmpty())
        return false;
    for (const QString &topic : closedTopics) {
        if (!topic.isEmpty() && (topic.contains(key) || key.contains(topic)))
            return true;
    }
    return false;
}

void ToolContext::setProjectFinder(ProjectFinder finder)
{
    projectFinder() = std::move(finder);
}

ProjectMag *ToolContext::findProject(const QObject *owner)
{
    // Looks only through the installed finder, not at a context's own project; null when no finder
    // is installed.
    return projectFinder() ? projectFinder()(owner) : nullptr;
}
