#pragma once

#include "ChartStreamTranscript.h"
#include "ChatMessageNode.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

#include <QFrame>
#include <QPlainTextEdit>
#include <QTextCharFormat>

class ChartRowReservations;
class ChartSessionVirtualList;
class QVBoxLayout;

// The live view of the running turn in a session pane: the "ChartSessionTurn"
// row with the user bubble and the assistant cards of the agent's tagged
// chunks, and the streaming bubble pinned at the list's tail that receives
// the model's raw deltas and plan progress lines.
class ChartLiveTurnView : public QObject
{
    Q_OBJECT
public:
    ChartLiveTurnView(ChartSessionVirtualList *list, QWidget *pane);

    // Whether the agent runs a turn; chunks other than cards are dropped while it does not.
    void setBusyProbe(std::function<bool()> probe) { m_isBusy = std::move(probe); }
    void setClosing(bool closing);
    // Builds a segment as a decision card instead of a bubble when it returns true.
    using CardBuilder = std::function<bool(int kind, const QString &body, QWidget *host, QVBoxLayout *layout)>;
    void setCardBuilder(CardBuilder builder) { m_cardBuilder = std::move(builder); }
    void setToolNameMapper(ChartStreamTranscript::NameMapper mapper) { m_transcript.setToolNameMapper(std::move(mapper)); }
    // The arguments of the latest finished call of the named tool, for its card.
    using ToolArgumentsLookup = std::function<QString(const QString &toolName)>;
    void setToolArgumentsLookup(ToolArgumentsLookup lookup) { m_toolArguments = std::move(lookup); }

    // Starts the turn row of a user message; returns it.
    QWidget *beginTurn(const ChatMessageNode &userNode, int nodeIndex);
    // The turn is over: the streaming bubble goes, the row keeps its cards.
    void finishTurn();
    QWidget *turnContainer() const { return m_turnContainer; }
    QWidget *assistantHost() const { return m_assistantHost; }
    QWidget *streamingBubble() const { return m_thinkingWidget; }
    QPlainTextEdit *streamingBody() const { return m_streamingEdit; }
    // While the user reads the streaming body it stops following new text; letting go scrolls it to its end.
    void setUserScrolling(bool scrolling);
    int widthBudget() const;

    void onAgentStreamChunk(const QString &text);
    // A piece of the streaming reply: the model's reasoning marked and in the body's monospace, the reply's text in
    // the look of its bubble.
    void onAgentAssistantStreamDelta(const QString &delta, bool reasoning);
    void ensureStreamingBubble();
    void ensureAssistantHost();
    void discardAssistantHost();
    // The cards so far stay in the row; the next segment opens a new host below what follows.
    void settleAssistantHost();
    void appendTurnSegment(int kind, const QString &tag, const QString &text);
    // A finished tool call of the agent as its card.
    void appendToolCard(const QString &toolName, const QString &result);
    // Without a format the text takes the body's own monospace.
    void appendStreamDelta(const QString &text, const QTextCharFormat &format = QTextCharFormat());
    void setStreamCaption(const QString &caption);
    // What the model's request waits for, as the streaming bubble's caption.
    void showModelStatus(const QString &status);
    // A failed model request that is sent again: a marked line below what arrived so far.
    void showRetryNotice(const QString &notice);
    void resetStreamState();
    void dropThinkingRow();
    // Gives a row its height: the total of its reserved children, measured again when the row is
    // in the view; a parked row without reservations keeps its cached height.
    void updateRowHeight(QWidget *row);
    ChartRowReservations *reservations() const { return m_reservations; }
    // A reserved child leaves its row's total, which the row takes at once.
    void releaseReservedHeight(QObject *child);
    void releaseReservedHeightsUnder(QWidget *widget);
    // After a change of the list's width: the rows in view are fitted again.
    void relayoutForWidth();

    QString lastSpeakText() const { return m_lastSpeakText; }

signals:
    // Streamed text changed the body; the pane renders it on its pulse.
    void streamTextAppended();
    // A node of a flow-chart card in the running turn was clicked.
    void flowNodeActivated(const QString &framePath);

private:
    bool isBusy() const { return m_isBusy && m_isBusy(); }
    bool liveTurnLayout();
    // A control line of the stream as its short transcript line in the streaming body.
    void appendTranscriptLine(const QString &text);
    void placeThinkingRow();
    // One bubble of the segments in the live host.
    void appendSegments(const QVector<ChatReplySegment> &segments);
    // The live host of the turn's row, made when missing; false while closing or without a live turn.
    bool readyAssistantHost();
    void refitTurnRow();
    void scrollBodyToEnd();
    // Reserves the shown children of a row (those of its live reply wrap one by one) at their
    // measured heights and forgets the ones no longer shown; the row's total, 0 without children.
    int reserveRowChildren(QWidget *row);
    void applyReservedTotal(QWidget *row);
    void rememberRowHeight(QWidget *row, int height);

    ChartSessionVirtualList *m_list = nullptr;
    QPointer<QWidget> m_pane;
    std::function<bool()> m_isBusy;
    CardBuilder m_cardBuilder;
    ToolArgumentsLookup m_toolArguments;
    ChartStreamTranscript m_transcript;
    ChartRowReservations *m_reservations = nullptr;
    bool m_closing = false;

    QPointer<QWidget> m_turnContainer;
    QVBoxLayout *m_turnLayout = nullptr;
    QPointer<QWidget> m_assistantHost;
    QVBoxLayout *m_assistantHostLayout = nullptr;
    QPointer<QFrame> m_thinkingWidget;
    QPointer<QPlainTextEdit> m_streamingEdit;
    int m_thinkingRowHeight = 0;
    QString m_lastSpeakText;
    QString m_lastAskUserText;
    bool m_streamStarted = false;
    // What the body's last streamed run was: the next run of the other kind starts on a line of its own.
    enum class StreamRun { None, Reasoning, Reply };
    StreamRun m_streamRun = StreamRun::None;
    bool m_userScrolling = false;
    QHash<QWidget *, int> m_rowHeights;
    int m_lastListWidth = -1;
};
