#include "SessionFileTail.h"

#include "SessionJournal.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

// No session object comes near this: it holds a few short texts.
constexpr qint64 kTailBytes = 16 * 1024;

} // namespace

bool readSessionObjectFromTail(const QString &sessionFile, QJsonObject *session)
{
    const QFileInfo info(sessionFile);
    const QFileInfo journal(SessionJournal::pathOf(sessionFile));
    if (!info.isFile() || info.isSymLink() || (journal.exists() && journal.size() > 0))
        return false;
    QFile file(sessionFile);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qMax<qint64>(0, file.size() - kTailBytes)))
        return false;
    const QByteArray tail = file.read(kTailBytes);
    // A member of the file's own object is indented by four blanks; a newline inside a text is written escaped.
    static const QByteArray member("\n    \"session\": {");
    const int at = tail.lastIndexOf(member);
    if (at < 0)
        return false;
    // The object is the file's last member: what follows it is the file's own closing brace, and without that
    // brace the rest is the object alone or no JSON at all.
    QByteArray object = tail.mid(at + member.size() - 1).trimmed();
    if (!object.endsWith('}'))
        return false;
    object.chop(1);
    const QJsonDocument document = QJsonDocument::fromJson(object);
    const QJsonObject read = document.object();
    // Without its own folder, a chat's folder is the one its messages name (AgentSession::projectFolderOf): a project
    // of no id tells its chats by that folder, which only the whole read gives.
    if (!document.isObject() || read.value(QStringLiteral("project_fold")).toString().trimmed().isEmpty())
        return false;
    *session = read;
    return true;
}
