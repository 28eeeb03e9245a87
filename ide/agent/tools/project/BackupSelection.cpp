/*
 * Finds the stored user message that a tool's arguments point at, and from it the backup archive
 * of that turn. backupPathForArgs chains the two steps: messageForArgs picks the message by id or
 * by turn, and backupPathOf turns it into a path. Nothing here keeps state or reports an error
 * text; a failed lookup travels on as an empty object and ends as an empty path.
 */
#include "BackupSelection.h"

#include <agent/session/AgentSession.h>
#include <agent/session/ChartSessionBackup.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <cmath>

namespace BackupSelection {
namespace {

// A turn stored as a number or as numeric text.
int turnOf(const QJsonValue &value)
{
    // A fraction such as 2.5 falls through to the text branch, where a number reads as an empty
    // string, and so ends as -1. The lookup returns early for a turn below 1, so -1 matches
    // nothing.
    if (value.isDouble() && std::floor(value.toDouble()) == value.toDouble())
        return value.toInt();
    bool ok = false;
    const int turn = value.toString().trimmed().toInt(&ok);
    return ok ? turn : -1;
}

} // namespace

QString requestedId(const QJsonObject &arguments)
{
    return arguments.value(QStringLiteral("user_backup_id")).toString().trimmed();
}

int requestedTurn(const QJsonObject &arguments)
{
    const QJsonValue value = arguments.value(QStringLiteral("user_turn"));
    return value.isDouble() && std::floor(value.toDouble()) == value.toDouble() ? value.toInt() : 0;
}

QJsonObject messageForId(const AgentSession *session, const QString &id)
{
    const QString wanted = id.trimmed();
    if (!session || wanted.isEmpty())
        return {};
    const QJsonArray &messages = session->messages();
    for (int i = messages.size() - 1; i >= 0; --i) {
        const QJsonObject message = messages.at(i).toObject();
        if (AgentSession::isUserMessage(message)
            && message.value(QStringLiteral("user_backup_id")).toString().trimmed() == wanted)
            return message;
    }
    return {};
}

QJsonObject messageForArgs(const AgentSession *session, const QJsonObject &agentState, const QJsonObject &arguments)
{
    if (!session)
        return {};
    if (!requestedId(arguments).isEmpty())
        return messageForId(session, requestedId(arguments));
    const int turn = requestedTurn(arguments);
    if (turn <= 0)
        return {};
    for (const QJsonValue &value : session->messages()) {
        const QJsonObject message = value.toObject();
        if (AgentSession::isUserMessage(message) && turnOf(message.value(QStringLiteral("user_turn"))) == turn)
            return message;
    }
    // The agent state links a turn to a message id under "key", so a hit is looked up again in the
    // session and can still come back empty.
    for (const QJsonValue &value : agentState.value(QStringLiteral("user_requests")).toArray()) {
        const QJsonObject request = value.toObject();
        if (turnOf(request.value(QStringLiteral("turn"))) == turn)
            return messageForId(session, request.value(QStringLiteral("key")).toString());
    }
    return {};
}

QString backupPathOf(const AgentSession *session, const QJsonObject &message)
{
    if (!session || message.isEmpty())
        return QString();
    // "<sessions>/<id>/session.json", or an earlier version's "<sessions>/agent_session_<id>.json".
    const QFileInfo file(QDir::fromNativeSeparators(session->storageFile().trimmed()));
    QString sessions = file.absolutePath();
    // With id 7, /s/7/session.json lies in /s/7 and one step up gives /s, while
    // /s/agent_session_7.json lies in /s already.
    if (QFileInfo(sessions).fileName() == session->id())
        sessions = QFileInfo(sessions).absolutePath();
    return session->storageFile().trimmed().isEmpty()
               ? QString()
               : QDir::fromNativeSeparators(ChartSessionBackup::ownRestoreArchive(message, sessions, session->id()));
}

QString backupPathForArgs(const AgentSession *session, const QJsonObject &agentState, const QJsonObject &arguments)
{
    return backupPathOf(session, messageForArgs(session, agentState, arguments));
}

} // namespace BackupSelection
