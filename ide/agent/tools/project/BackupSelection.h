#pragma once

#include <QJsonObject>
#include <QString>

class AgentSession;

// Which turn backup a tool's arguments name: "user_backup_id" first (also
// when it matches nothing), else the 1-based "user_turn", looked up in the
// session's user messages and then in the agent state's "user_requests".
namespace BackupSelection {

// The newest user message with that id; empty when none.
QJsonObject messageForId(const AgentSession *session, const QString &id);
// The user message the arguments name; empty when none.
QJsonObject messageForArgs(const AgentSession *session, const QJsonObject &agentState, const QJsonObject &arguments);
// The message's archive as the chat's revert finds it: only one that lies in the folder of the session (its file
// names it), which a session file copied or edited cannot lead elsewhere; empty when there is none.
QString backupPathOf(const AgentSession *session, const QJsonObject &message);
QString backupPathForArgs(const AgentSession *session, const QJsonObject &agentState, const QJsonObject &arguments);
// "user_turn" of the arguments when it is an integer number, else 0.
int requestedTurn(const QJsonObject &arguments);
QString requestedId(const QJsonObject &arguments);

} // namespace BackupSelection
