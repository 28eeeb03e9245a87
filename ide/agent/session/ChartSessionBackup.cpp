/*
 * Builds the paths of a chat session's files, lists, measures and deletes sessions, and picks the
 * project archive that a turn can be restored from. The functions keep no session state, so
 * whatever depends on a file's existence is looked up on disk at each call. Paths and backup ids
 * found in messages pass through collectMessageArchives, whose order also decides which archive a
 * restore prefers. Deleting turns gathers the paths first and then hands them one by one to
 * deleteBackupArchive, which tests the folder again before it removes anything.
 */
#include "ChartSessionBackup.h"

#include <foundation/files/ConfinedPath.h>
#include <foundation/files/FileBytes.h>

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace ChartSessionBackup {

namespace {

const QString sessionFileName = QStringLiteral("session.json");

QString slashed(const QString &path)
{
    // fromNativeSeparators changes backslashes only on Windows; the extra replace turns "a\b" into
    // "a/b" elsewhere too, so one path has one spelling as a set key or in a comparison.
    return QDir::fromNativeSeparators(path.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

void removeIfPresent(const QString &path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

} // namespace

QString projectBackupPath(const QJsonObject &message)
{
    // A missing key or a value of another type falls through Qt's defaults to an empty string,
    // which callers take as no recorded archive.
    return slashed(message.value(QStringLiteral("project_backup")).toObject().value(QStringLiteral("path")).toString());
}

bool isBackupId(const QString &id)
{
    const QString trimmed = id.trimmed();
    // The length rules out the form with braces, 38 characters, which QUuid would also parse. The
    // null test refuses text that does not parse, and the all-zero UUID with it.
    return trimmed.size() == 36 && !QUuid(trimmed).isNull();
}

QString sessionDirPath(const QString &sessionsFolder, const QString &sessionId)
{
    return QDir::toNativeSeparators(QDir(sessionsFolder.trimmed()).filePath(sessionId.trimmed()));
}

bool ensureSessionDir(const QString &sessionsFolder, const QString &sessionId)
{
    // An empty id would name the sessions folder itself, and an empty folder would mean the
    // working directory.
    if (sessionsFolder.trimmed().isEmpty() || sessionId.trimmed().isEmpty())
        return false;
    // The chat's text and every turn's archive of the project are the user's alone.
    return makeOwnerOnlyFolder(sessionDirPath(sessionsFolder, sessionId));
}

QString legacySessionFilePath(const QString &sessionsFolder, const QString &sessionId)
{
    return QDir::toNativeSeparators(
        QDir(sessionsFolder.trimmed()).filePath(QStringLiteral("agent_session_%1.json").arg(sessionId.trimmed())));
}

QString sessionFilePath(const QString &sessionsFolder, const QString &sessionId)
{
    const QString folderForm =
        QDir::toNativeSeparators(QDir(sessionDirPath(sessionsFolder, sessionId)).filePath(sessionFileName));
    if (QFileInfo::exists(folderForm))
        return folderForm;
    const QString legacy = legacySessionFilePath(sessionsFolder, sessionId);
    return QFileInfo::exists(legacy) ? legacy : folderForm;
}

bool isSessionId(const QString &id)
{
    // The first class leaves out the dot, which excludes "." and ".."; one character plus up to
    // 127 more gives the limit of 128. The id is matched untrimmed, so a leading blank fails and
    // callers trim first.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]{0,127}$"));
    return form.match(id).hasMatch();
}

QStringList listSessionIds(const QString &sessionsFolder)
{
    const QDir dir(sessionsFolder.trimmed());
    // QDir takes an empty path as the working directory, so the text is tested as well as the
    // folder's existence.
    if (sessionsFolder.trimmed().isEmpty() || !dir.exists())
        return {};
    QStringList ids;
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (isSessionId(name) && QFileInfo::exists(dir.filePath(name + QLatin1Char('/') + sessionFileName)))
            ids.append(name);
    }
    // Name filters ignore case by default, so the stripping must too: "Agent_Session_a1.JSON" is
    // found and yields "a1".
    static const QRegularExpression prefix(QStringLiteral("^agent_session_"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression suffix(QStringLiteral("\\.json$"), QRegularExpression::CaseInsensitiveOption);
    QDir legacy(dir);
    legacy.setNameFilters({QStringLiteral("agent_session_*.json")});
    for (const QFileInfo &file : legacy.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
        const QString id = QString(file.fileName()).remove(prefix).remove(suffix).trimmed();
        // A session present in both forms is listed once, from its folder. The result is two runs,
        // each sorted by name, not one sorted list.
        if (isSessionId(id) && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

qint64 sessionDiskSize(const QString &sessionsFolder, const QString &sessionId)
{
    const QString folderPath = sessionsFolder.trimmed();
    const QString id = sessionId.trimmed();
    if (folderPath.isEmpty() || !isSessionId(id))
        return 0;
    qint64 bytes = 0;
    const QFileInfo dirInfo(QDir(folderPath).filePath(id));
    if (dirInfo.isDir() && !dirInfo.isSymLink()) {
        // Without the FollowSymlinks flag the iterator does not descend into linked folders; links
        // to files are still listed and are skipped below.
        QDirIterator files(dirInfo.filePath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            files.next();
            if (!files.fileInfo().isSymLink())
                bytes += files.fileInfo().size();
        }
    }
    const QFileInfo legacy(legacySessionFilePath(folderPath, id));
    if (legacy.isFile() && !legacy.isSymLink())
        bytes += legacy.size();
    return bytes;
}

bool deleteSession(const QString &sessionsFolder, const QString &sessionId)
{
    const QString folderPath = sessionsFolder.trimmed();
    const QString id = sessionId.trimmed();
    // Nothing named means nothing to delete, which counts as success, as does a valid id with no
    // files on disk.
    if (folderPath.isEmpty() || id.isEmpty())
        return true;
    // An id from a file name could name the sessions folder, its parent or a
    // link out of it: nothing is removed that does not lie inside the folder.
    if (!isSessionId(id))
        return false;
    bool ok = true;
    const QString sessionDir = confinedFilePath(folderPath, id);
    const QFileInfo dirInfo(QDir(folderPath).filePath(id));
    // The link test comes first because exists() follows links and is false for one whose target
    // is gone.
    if (dirInfo.isSymLink()) {
        ok = QFile::remove(dirInfo.filePath());
    } else if (dirInfo.exists()) {
        // The emptiness test must stay in front: QDir of an empty path is the working directory,
        // which removeRecursively would then clear. A failure here is kept in ok, and the flat
        // file is still tried.
        ok = !sessionDir.isEmpty() && QDir(sessionDir).removeRecursively();
    }
    const QString legacyName = QStringLiteral("agent_session_%1.json").arg(id);
    const QString legacy = confinedFilePath(folderPath, legacyName);
    const QFileInfo legacyInfo(QDir(folderPath).filePath(legacyName));
    if ((legacyInfo.exists() || legacyInfo.isSymLink()) && (legacy.isEmpty() || !QFile::remove(legacy)))
        ok = false;
    return ok;
}

QString preTurnArchivePath(const QString &sessionsFolder, const QString &sessionId, const QString &backupId)
{
    if (!isBackupId(backupId) || sessionId.trimmed().isEmpty())
        return {};
    return QDir::toNativeSeparators(
        QDir(sessionDirPath(sessionsFolder, sessionId)).filePath(backupId.trimmed() + QStringLiteral(".prj.data")));
}

QString postTurnArchivePath(const QString &sessionsFolder, const QString &sessionId, const QString &backupId)
{
    if (!isBackupId(backupId) || sessionId.trimmed().isEmpty())
        return {};
    return QDir::toNativeSeparators(QDir(sessionDirPath(sessionsFolder, sessionId))
                                        .filePath(backupId.trimmed() + QStringLiteral("_post.prj.data")));
}

bool isUserMessage(const QJsonObject &message)
{
    // Blanks and case are ignored, so " User " counts; a message without a role does not.
    return message.value(QStringLiteral("role")).toString().trimmed().compare(QLatin1String("user"), Qt::CaseInsensitive)
           == 0;
}

int userMessageIndex(const QJsonArray &messages, int k)
{
    if (k < 0)
        return -1;
    int seen = 0;
    for (int i = 0; i < messages.size(); ++i) {
        if (!messages.at(i).isObject() || !isUserMessage(messages.at(i).toObject()))
            continue;
        // The count is compared before it is raised. For the roles user, assistant, user and k =
        // 1, index 0 compares 0 with 1, index 1 is skipped, and index 2 compares 1 with 1 and is
        // returned.
        if (seen++ == k)
            return i;
    }
    return -1;
}

void collectMessageArchives(const QJsonObject &message, const QString &sessionsFolder, const QString &sessionId,
                            QSet<QString> &seen, QStringList &paths)
{
    const QString sessionDir = sessionDirPath(sessionsFolder, sessionId);
    const auto add = [&](const QString &path) {
        const QString key = slashed(path);
        if (key.isEmpty() || seen.contains(key))
            return;
        // Entered before the folder test, so a refused path is warned about once per set, even
        // when several messages name it.
        seen.insert(key);
        if (!isSessionId(sessionId.trimmed()) || !isInsideFolder(sessionDir, key)) {
            qWarning().noquote() << "chat session: skipped a backup archive outside the session folder:" << key;
            return;
        }
        paths.append(QDir::toNativeSeparators(key));
    };
    // The recorded path goes in first, so a restore prefers it to the archives derived from the
    // backup id.
    add(projectBackupPath(message));
    const QString backupId = message.value(QStringLiteral("user_backup_id")).toString().trimmed();
    // A message without a backup id is ordinary and ends here silently; only a malformed id is
    // warned about.
    if (backupId.isEmpty() || !isSessionId(sessionId.trimmed()))
        return;
    if (!isBackupId(backupId)) {
        qWarning().noquote() << "chat session: skipped a backup id that is not a UUID:" << backupId;
        return;
    }
    add(preTurnArchivePath(sessionsFolder, sessionId, backupId));
    add(postTurnArchivePath(sessionsFolder, sessionId, backupId));
}

QString ownRestoreArchive(const QJsonObject &message, const QString &sessionsFolder, const QString &sessionId)
{
    QSet<QString> seen;
    QStringList candidates;
    collectMessageArchives(message, sessionsFolder, sessionId, seen, candidates);
    for (const QString &path : candidates) {
        // isFile keeps a folder of that name from being taken for an archive.
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString recordedArchiveMd5(const QJsonObject &message, const QString &archive)
{
    const QString recorded = projectBackupPath(message);
    // Both sides are brought to one spelling, since the archive may come with native separators;
    // "a/./b" and "a/b" then match.
    if (recorded.isEmpty() || QDir::cleanPath(recorded) != QDir::cleanPath(slashed(archive)))
        return {};
    return message.value(QStringLiteral("project_backup")).toObject().value(QStringLiteral("md5")).toString().trimmed();
}

QString findRestoreArchive(const QJsonArray &messages, int n, const QString &sessionsFolder, const QString &sessionId)
{
    if (n < 0 || n >= messages.size())
        return {};
    // n is a message index, not a turn number. With user messages at 0, 2 and 4 and n = 4, a turn
    // 4 without an archive on disk falls back to that of 2, then 0.
    for (int i = n; i >= 0; --i) {
        if (!messages.at(i).isObject() || !isUserMessage(messages.at(i).toObject()))
            continue;
        const QString archive = ownRestoreArchive(messages.at(i).toObject(), sessionsFolder, sessionId);
        if (!archive.isEmpty())
            return archive;
    }
    return {};
}

void deleteTurnBackups(const QJsonArray &messages, int n, const QString &sessionsFolder, const QString &sessionId)
{
    if (n < 0)
        return;
    // One set for all messages, so an archive named by several turns is deleted once.
    QSet<QString> seen;
    QStringList paths;
    for (int i = n; i < messages.size(); ++i) {
        if (messages.at(i).isObject() && isUserMessage(messages.at(i).toObject()))
            collectMessageArchives(messages.at(i).toObject(), sessionsFolder, sessionId, seen, paths);
    }
    const QString sessionDir = sessionDirPath(sessionsFolder, sessionId);
    for (const QString &path : paths)
        deleteBackupArchive(path, sessionDir);
}

QStringList archiveSideFiles(const QString &archivePath)
{
    const QFileInfo info(slashed(archivePath));
    // Only the last suffix is dropped: "x.prj.data" gives "x.prj" and "x_post.prj.data" gives
    // "x_post.prj", so the archives before and after a turn have separate side files.
    const QString base = info.completeBaseName();
    if (slashed(archivePath).isEmpty() || base.isEmpty())
        return {};
    const QString folder = info.absolutePath() + QLatin1Char('/') + base;
    return {folder + QStringLiteral(".tree_paths.json"), folder + QStringLiteral(".tree_paths.merge.json"),
            folder + QStringLiteral(".ai_ld.json"), folder + QStringLiteral(".ai_json.json")};
}

void deleteBackupArchive(const QString &archivePath, const QString &sessionDir)
{
    const QString path = slashed(archivePath);
    if (path.isEmpty())
        return;
    // Tested here again because callers can pass a path that never went through
    // collectMessageArchives. Side files are named in the archive's own folder, so this one test
    // stands for them too.
    if (!isInsideFolder(sessionDir, path)) {
        qWarning().noquote() << "chat session: refused to delete an archive outside the session folder:" << path;
        return;
    }
    removeIfPresent(path);
    // A protected project's archive holds its side files inside; the missing ones are no error.
    for (const QString &side : archiveSideFiles(path))
        removeIfPresent(side);
}

} // namespace ChartSessionBackup
