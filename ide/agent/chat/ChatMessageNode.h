#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

// One captioned block of an assistant reply. Kinds: 0 plain text, 1 code-style
// text, 2 tool call, 3 tool result, 4 reply, 5 conclusion, 6 question, 7 target
// PLC, 8 requirement coverage, 9 notice or HTML reply, 10 the turn's usage line
// (caption only), 11 the turn's writes that failed or were refused.
struct ChatReplySegment
{
    quint32 kind = 0;
    QString caption;
    QString body;
    QString html;
    int order = 0;
};

// One displayed message of a session pane.
struct ChatMessageNode
{
    bool isUser = false;
    bool archived = false;
    bool awaitingResend = false;
    bool superseded = false;
    int userTurn = 0;
    QString backupArchivePath;
    QString text;
    QStringList pathTokens;
    QJsonObject extras;
    // The model's reasoning behind an assistant node's replies.
    QString reasoning;
    QVector<ChatReplySegment> segments;
};
