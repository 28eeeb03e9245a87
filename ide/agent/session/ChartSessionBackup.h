#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

// Where a chat session and its per-turn project archives lie: a folder per
// session under the user's sessions folder with "session.json" and the
// archives "<backup id>.prj.data" with their side files; older sessions as a
// flat "agent_session_<id>.json". Session files can be copied, imported or
// edited, so archive paths and backup ids read from them are used only when
// they name a file inside that session's own folder. Every argument is
// trimmed; returned paths have native separators. Widget-free.
namespace ChartSessionBackup {

// "project_backup"."path" of a user message, trimmed, with "/" separators;
// not checked on disk.
QString projectBackupPath(const QJsonObject &message);

// A backup id is a UUID written without braces.
bool isBackupId(const QString &id);

bool ensureSessionDir(const QString &sessionsFolder, const QString &sessionId);
QString sessionDirPath(const QString &sessionsFolder, const QString &sessionId);
QString legacySessionFilePath(const QString &sessionsFolder, const QString &sessionId);
// "session.json" of the session folder when it exists, else the legacy file
// when that exists, else "session.json" (the file a later save creates).
QString sessionFilePath(const QString &sessionsFolder, const QString &sessionId);
// A session id as the program writes them (a UUID; older ids were other names
// of letters, digits, '-', '_' and '.'): one file name, never "." or "..",
// nothing hidden, at most 128 characters.
bool isSessionId(const QString &id);
// Sub-folders holding a "session.json", then the ids of legacy files not yet
// listed; names that are no session id are skipped.
QStringList listSessionIds(const QString &sessionsFolder);
// Removes the session folder and the legacy file, each only inside the
// sessions folder (a link is removed, not followed); false when the id is no
// session id or a removal failed.
bool deleteSession(const QString &sessionsFolder, const QString &sessionId);

// The bytes the session's folder and its legacy file take on disk (links are not followed); 0 for no session id.
qint64 sessionDiskSize(const QString &sessionsFolder, const QString &sessionId);

// Empty unless the backup id is a UUID.
QString preTurnArchivePath(const QString &sessionsFolder, const QString &sessionId, const QString &backupId);
QString postTurnArchivePath(const QString &sessionsFolder, const QString &sessionId, const QString &backupId);

bool isUserMessage(const QJsonObject &message);
// Index of the k-th (0-based) user message; -1 when there is none.
int userMessageIndex(const QJsonArray &messages, int k);

// Appends the message's candidate archives that lie inside the session's
// folder ("project_backup"."path", then the pre- and post-turn archives of its
// backup id), each once; everything else is skipped with a warning line.
void collectMessageArchives(const QJsonObject &message, const QString &sessionsFolder, const QString &sessionId,
                            QSet<QString> &seen, QStringList &paths);
// The first existing archive of the message itself; empty when none.
QString ownRestoreArchive(const QJsonObject &message, const QString &sessionsFolder, const QString &sessionId);
// The MD5 the chat recorded of the message's archive ("project_backup"."md5") when archive is the one its record
// names; empty otherwise (a chat of an earlier version, another archive of the message).
QString recordedArchiveMd5(const QJsonObject &message, const QString &archive);
// The first existing archive of the user messages from n down to 0; empty when none.
QString findRestoreArchive(const QJsonArray &messages, int n, const QString &sessionsFolder,
                           const QString &sessionId);
// Deletes the archives of every user message from n on.
void deleteTurnBackups(const QJsonArray &messages, int n, const QString &sessionsFolder, const QString &sessionId);
// Deletes the archive and its four side files, only inside the session folder.
void deleteBackupArchive(const QString &archivePath, const QString &sessionDir);

// The archive's four side files, whether they exist or not.
QStringList archiveSideFiles(const QString &archivePath);

} // namespace ChartSessionBackup
