#pragma once

#include "ChatMessageNode.h"

class ChartSessionVirtualList;
class QFrame;
class QVBoxLayout;
class QWidget;

// The widgets of the conversation: user bubbles ("ChartUserShell") and
// assistant bubbles, built into a turn row ("ChartSessionTurn"), and the
// archived look of the rows that a revert made obsolete.
namespace ChartBubbleBuilder {

QString captionStyle(quint32 kind);
// A turn row with its vertical layout.
QWidget *newTurnRow(QWidget *parent = nullptr);
QFrame *buildUserBubble(const ChatMessageNode &node, int nodeIndex, QWidget *turn, QVBoxLayout *layout, int budget);
QWidget *buildAssistantBubble(const QVector<ChatReplySegment> &segments, bool archived, QWidget *turn,
                              QVBoxLayout *layout, int budget);
// One text piece, rendered rich when it reads as markdown.
void addAssistantTextPiece(QWidget *host, QVBoxLayout *layout, const QString &text, int budget, bool archived);
QWidget *buildFramePathTags(const QStringList &paths, QWidget *parent);
QWidget *buildUserImageStrip(const QStringList &imageTokens, QWidget *parent);
void archiveWidgetTree(QWidget *widget);
// Fits every bubble under the root to the width budget again.
void relayoutBubbleTree(QWidget *root, int budget);
// Archives the user bubbles from the message index on and the assistant parts of their rows.
void archiveFromMessage(ChartSessionVirtualList *list, int index);
// Collapsed: the label shows the bubble's text; expanded: its editor does, with the send button below.
void setUserBubbleCollapsed(QFrame *shell, bool collapsed, int budget);

} // namespace ChartBubbleBuilder
