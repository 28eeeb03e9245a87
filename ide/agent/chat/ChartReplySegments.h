#pragma once

#include "ChatMessageNode.h"

#include <QJsonObject>

// Rules over the segments of an assistant reply, for replayed and live turns.

bool isPlaceholderOnlyText(const QString &text);
int segmentSortRank(quint32 kind);
// Plain pieces that say the same become one, placeholders go, others join with a blank line.
QVector<ChatReplySegment> mergeTextSegments(const QVector<ChatReplySegment> &segments);
// Stable by rank, then merged: the segments of one replayed reply as they are shown.
QVector<ChatReplySegment> orderedReplySegments(QVector<ChatReplySegment> segments);
void removeNearDuplicateSegments(QVector<ChatReplySegment> &segments, const QString &text, const QList<quint32> &kinds);
bool hasNearDuplicateSegment(const QVector<ChatReplySegment> &segments, const QString &text,
                             const QList<quint32> &kinds);
bool hasSegmentOfKind(const QVector<ChatReplySegment> &segments, quint32 kind);
QStringList framePathsOfExtras(const QJsonObject &extras);
// An agent tool call as its card: the call, captioned with the tool and its target, and its result, both cut
// short (the full texts stay in the session and the agent's log).
QVector<ChatReplySegment> toolCallSegments(const QString &name, const QString &arguments, const QString &result);
// What follows "[tagName]" at the start of the trimmed text (any case), trimmed; empty otherwise.
QString tagPayload(const QString &text, const QString &tagName);
