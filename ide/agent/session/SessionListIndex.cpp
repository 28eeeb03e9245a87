#include "SessionListIndex.h"

#include "AgentSession.h"
#include "ChartSessionBackup.h"
#include "SessionJournal.h"

#include <foundation/files/FileBytes.h>

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QRegularExpression>

#include <cmath>
#include <sys/stat.h>

namespace {

const QString kIndexFile = QStringLiteral("chat_list_index.json");
constexpr int kVersion = 1;
// An entry is a few numbers and short texts: far more than any user's chats take.
constexpr qint64 kMaxIndexBytes = 64 * 1024 * 1024;

// The chats' writers and the lists of one program take turns at the file; another program's turn may be lost, which
// only leaves its entries to be read again.
QMutex &indexMutex()
{
    static QMutex mutex;
    return mutex;
}

// What was written is what is read: a cut or altered file is known and read as none.
QString checkOf(const QJsonObject &chats)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QJsonDocument(chats).toJson(QJsonDocument::Compact), QCryptographicHash::Sha256)
            .toHex());
}

bool readNumber(const QJsonObject &object, const QString &key, qint64 *number)
{
    const QJsonValue value = object.value(key);
    const double read = value.toDouble();
    // Bounded before it is converted: a double past qint64's range has no conversion (2^63 is the first one past).
    constexpr double past = 9223372036854775808.0;
    if (!value.isDouble() || !(read >= -past && read < past) || read != std::trunc(read))
        return false;
    *number = qint64(read);
    return true;
}

bool readEntry(const QJsonObject &object, SessionListIndex::Entry *entry)
{
    SessionListIndex::Stamp &stamp = entry->stamp;
    if (!readNumber(object, QStringLiteral("file_size"), &stamp.fileSize)
        || !readNumber(object, QStringLiteral("file_time"), &stamp.fileTime)
        || !readNumber(object, QStringLiteral("journal_size"), &stamp.journalSize)
        || !readNumber(object, QStringLiteral("journal_time"), &stamp.journalTime))
        return false;
    const QJsonValue id = object.value(QStringLiteral("project_id"));
    const QJsonValue folder = object.value(QStringLiteral("project_fold"));
    const QJsonValue title = object.value(QStringLiteral("title"));
    if (!id.isString() || !folder.isString() || !title.isString())
        return false;
    entry->projectId = id.toString();
    entry->projectFolder = folder.toString();
    entry->title = title.toString();
    return true;
}

// The sessions folder and id of a session file where it is the file the list reads for that id.
bool locate(const QString &sessionFile, QString *sessionsFolder, QString *id)
{
    const QFileInfo file(sessionFile);
    static const QRegularExpression legacy(QStringLiteral("^agent_session_(.+)\\.json$"));
    const QRegularExpressionMatch match = legacy.match(file.fileName());
    if (file.fileName() == QLatin1String("session.json")) {
        *id = file.dir().dirName();
        *sessionsFolder = QFileInfo(file.path()).path();
    } else if (match.hasMatch()) {
        *id = match.captured(1);
        *sessionsFolder = file.path();
    } else {
        return false;
    }
    return ChartSessionBackup::isSessionId(*id)
           && QDir::cleanPath(ChartSessionBackup::sessionFilePath(*sessionsFolder, *id))
                  == QDir::cleanPath(sessionFile);
}

// A list stats every chat of the folder: QFileInfo's local times cost more than the stat itself.
void stampFile(const QString &path, qint64 *size, qint64 *modifiedMs)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return;
    *size = qint64(info.st_size);
    *modifiedMs = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

// A folder where the index goes (made by a hand or a tool) would refuse every write, and every list would read each
// chat whole again: an empty one is removed, one holding anything is moved aside, said, with what it holds.
bool clearAFolderAtThePath(const QString &path, QString *error)
{
    const QFileInfo entry(path);
    if (!entry.isDir() || entry.isSymLink() || QDir().rmdir(path))
        return true;
    QString aside;
    for (int number = 1; aside.isEmpty() || QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++number)
        aside = path + (number == 1 ? QStringLiteral(".folder") : QStringLiteral(".folder-%1").arg(number));
    if (!QDir().rename(path, aside)) {
        *error = QStringLiteral("a folder that cannot be moved aside lies in its place");
        return false;
    }
    qWarning().noquote() << "chat list: a folder lay where the index of the chats goes; it was moved to"
                         << QDir::toNativeSeparators(aside);
    return true;
}

// Called with the index's mutex held.
bool writeEntries(const QString &sessionsFolder, const SessionListIndex::Entries &entries)
{
    QJsonObject chats;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const SessionListIndex::Entry &entry = it.value();
        chats.insert(it.key(), QJsonObject{{QStringLiteral("file_size"), double(entry.stamp.fileSize)},
                                           {QStringLiteral("file_time"), double(entry.stamp.fileTime)},
                                           {QStringLiteral("journal_size"), double(entry.stamp.journalSize)},
                                           {QStringLiteral("journal_time"), double(entry.stamp.journalTime)},
                                           {QStringLiteral("project_id"), entry.projectId},
                                           {QStringLiteral("project_fold"), entry.projectFolder},
                                           {QStringLiteral("title"), entry.title}});
    }
    const QJsonObject root{{QStringLiteral("version"), kVersion},
                           {QStringLiteral("chats"), chats},
                           {QStringLiteral("check"), checkOf(chats)}};
    const QString path = SessionListIndex::filePath(sessionsFolder);
    QString error;
    if (!clearAFolderAtThePath(path, &error)) {
        qWarning().noquote() << "chat list: the index of the chats could not be written:" << error;
        return false;
    }
    if (writeOwnerOnlyFileBytes(path, QJsonDocument(root).toJson(QJsonDocument::Compact), &error))
        return true;
    qWarning().noquote() << "chat list: the index of the chats could not be written:" << error;
    return false;
}

} // namespace

bool SessionListIndex::Stamp::operator==(const Stamp &other) const
{
    return fileSize == other.fileSize && fileTime == other.fileTime && journalSize == other.journalSize
           && journalTime == other.journalTime;
}

bool SessionListIndex::Entry::operator==(const Entry &other) const
{
    return stamp == other.stamp && projectId == other.projectId && projectFolder == other.projectFolder
           && title == other.title;
}

QString SessionListIndex::filePath(const QString &sessionsFolder)
{
    return QDir(sessionsFolder).filePath(kIndexFile);
}

SessionListIndex::Stamp SessionListIndex::stampOf(const QString &sessionFile)
{
    Stamp stamp;
    stampFile(sessionFile, &stamp.fileSize, &stamp.fileTime);
    stampFile(SessionJournal::pathOf(sessionFile), &stamp.journalSize, &stamp.journalTime);
    return stamp;
}

SessionListIndex::Entry SessionListIndex::entryOf(const QJsonObject &sessionRoot, const Stamp &stamp)
{
    return {stamp, AgentSession::projectIdOf(sessionRoot), AgentSession::projectFolderOf(sessionRoot),
            sessionRoot.value(QStringLiteral("session")).toObject().value(QStringLiteral("title")).toString().trimmed()};
}

bool SessionListIndex::read(const QString &sessionsFolder, Entries *entries)
{
    entries->clear();
    const QString path = filePath(sessionsFolder);
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    QByteArray bytes;
    // The index is written in place by rename, never through a link: one found there is none of this program's.
    const QJsonObject root = info.isFile() && !info.isSymLink() && info.size() <= kMaxIndexBytes
                                     && readFileBytes(path, bytes)
                                 ? QJsonDocument::fromJson(bytes).object()
                                 : QJsonObject();
    const QJsonObject chats = root.value(QStringLiteral("chats")).toObject();
    bool readable = root.value(QStringLiteral("version")).toInt() == kVersion
                    && root.value(QStringLiteral("check")).toString() == checkOf(chats);
    for (auto it = chats.constBegin(); readable && it != chats.constEnd(); ++it) {
        Entry entry;
        readable = it.value().isObject() && ChartSessionBackup::isSessionId(it.key())
                   && readEntry(it.value().toObject(), &entry);
        entries->insert(it.key(), entry);
    }
    if (!readable) {
        entries->clear();
        qWarning().noquote() << "chat list: the index of the chats cannot be read; every chat is read from its file"
                                " and the index is written again:"
                             << QDir::toNativeSeparators(path);
    }
    return readable;
}

bool SessionListIndex::write(const QString &sessionsFolder, const Entries &entries)
{
    // Only beside the chats: no folder, no index.
    if (sessionsFolder.trimmed().isEmpty() || !QFileInfo(sessionsFolder).isDir())
        return false;
    QMutexLocker lock(&indexMutex());
    return writeEntries(sessionsFolder, entries);
}

void SessionListIndex::record(const QString &sessionFile, const QJsonObject &content)
{
    QString folder;
    QString id;
    // A folder whose chats were never listed is not known to be a sessions folder: nothing is written beside it.
    if (!locate(sessionFile, &folder, &id) || !QFileInfo::exists(filePath(folder)))
        return;
    const Entry entry = entryOf(content, stampOf(sessionFile));
    QMutexLocker lock(&indexMutex());
    Entries entries;
    // An unreadable index is the next list's to write again, from every chat.
    if (!read(folder, &entries) || entries.value(id) == entry)
        return;
    entries.insert(id, entry);
    writeEntries(folder, entries);
}
