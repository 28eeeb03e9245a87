// A chat session file as the chat window reads it back: the session loads or
// is refused with a reason; a loaded one saves and loads again, and every archive its messages name for restoring lies inside the
// session's own folder. The ids of the sessions folder are safe to delete.
#include "FuzzFiles.h"
#include "FuzzSupport.h"

#include <agent/session/AgentSession.h>
#include <agent/session/ChartSessionBackup.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

const QString kSessionId = QStringLiteral("0b9c5a3e-6d1f-4c8e-9a2b-3f4e5d6c7b8a");

bool insideFolder(const QString &path, const QString &folder)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path)).startsWith(folder + QLatin1Char('/'));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sessions = fuzzFolder().filePath(QStringLiteral("sessions"));
    const QString file = ChartSessionBackup::sessionFilePath(sessions, kSessionId);
    if (!ChartSessionBackup::ensureSessionDir(sessions, kSessionId)
        || !fuzzWriteFile(file, fuzzBytes(data, size)))
        return 0;

    AgentSession session;
    session.setStorageFile(file);
    QString error;
    if (!session.load(&error)) {
        if (error.isEmpty())
            fuzzFail("a refused session file has no reason");
        return 0;
    }
    // Once written, a session reads back as itself (the first write may
    // replace text JSON cannot carry, such as a lone surrogate).
    const QString copy = fuzzFolder().filePath(QStringLiteral("copy.json"));
    AgentSession first;
    AgentSession second;
    session.setStorageFile(copy);
    first.setStorageFile(copy);
    second.setStorageFile(copy);
    if (!session.save(&error) || !first.load(&error) || !first.save(&error) || !second.load(&error))
        fuzzFail("a loaded session does not save and load again");
    if (second.toJson() != first.toJson())
        fuzzFail("a saved session reads back as another one");

    const QString sessionDir = QDir::cleanPath(ChartSessionBackup::sessionDirPath(sessions, kSessionId));
    const QJsonArray &messages = session.messages();
    QSet<QString> seen;
    QStringList archives;
    for (const QJsonValue &message : messages)
        ChartSessionBackup::collectMessageArchives(message.toObject(), sessions, kSessionId, seen, archives);
    archives << ChartSessionBackup::findRestoreArchive(messages, messages.size() - 1, sessions, kSessionId);
    for (const QString &archive : qAsConst(archives)) {
        if (!archive.isEmpty() && !insideFolder(archive, sessionDir))
            fuzzFail("a message names an archive outside its session's folder");
    }
    (void)session.latestExistingProjectBackupPath();
    (void)session.lastUserBackupId();

    for (const QString &id : ChartSessionBackup::listSessionIds(sessions)) {
        if (!ChartSessionBackup::isSessionId(id))
            fuzzFail("the sessions folder lists an id that is none");
    }
    return 0;
}
