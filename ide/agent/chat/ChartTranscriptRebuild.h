#pragma once

#include "ChatMessageNode.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QVector>

// The message nodes a session pane shows for the messages of its session:
// one node per user message and one per assistant turn, with the repeated
// texts of a turn left out. A reverted message and the archived nodes after
// it survive, because the session no longer holds them.
class ChartTranscriptRebuild
{
public:
    // `previous` is the pane's node list before the rebuild.
    static QVector<ChatMessageNode> rebuild(const QJsonArray &messages, const QVector<ChatMessageNode> &previous = {});

    // Cuts the nodes from `start` on and deletes the project archives they name.
    static void dropNodesFrom(QVector<ChatMessageNode> &nodes, int start, const QString &sessionDir);

    // The first pending tool name, removed from the list; empty when there is none.
    static QString takeFirstToolName(QStringList &names);

    // The question card text of an "ask_user" call: the question, or the compact
    // JSON of the question with its offer; empty when there is nothing to show.
    static QString askUserCardText(const QString &arguments);

private:
    struct Call
    {
        QString name;
        QString arguments;
    };

    // The node of one stored user message: its "user_plain" text, else its "content".
    static ChatMessageNode userNode(const QJsonObject &message);
    void addUser(const QJsonObject &message);
    void addAssistant(const QJsonObject &message);
    void addToolResult(const QJsonObject &message);
    bool addToolTestRecord(const QString &content);
    bool contentIsShown(const QString &content, bool hasCalls) const;
    void showContent(const QString &content, const QString &trimmed, bool hasCalls);
    void showCall(const Call &call);
    void dropRepeatedReplies(int first);
    void closeTurn();
    // The last write of each path in the turn: why it failed or was refused, empty when it was done.
    void noteWriteOutcome(const QString &name, const QString &arguments, const QString &content);
    void append(quint32 kind, const QString &caption, const QString &body, const QString &html = QString());

    QVector<ChatMessageNode> m_nodes;
    QVector<ChatReplySegment> m_pending;
    QStringList m_pendingReasoning;
    QStringList m_pendingToolNames;
    QStringList m_pendingToolArguments;  // beside the names, for the cards of the agent's own tools
    int m_order = 0;
    // The latest assistant message.
    QStringList m_questions;
    QStringList m_speakTexts;
    QString m_finalText;
    bool m_asks = false;
    // The validation fix kept with the user message of the turn being read.
    QJsonObject m_validationFix;
    bool m_speakShown = false;
    QMap<QString, QString> m_writeFailures;
};
