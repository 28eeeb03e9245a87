/*
 * Drives the running turn of a chat pane: beginTurn() appends a row with the user's bubble, tagged
 * chunks become cards in that row's assistant host, and raw deltas and control lines go into a
 * text bubble in the list's tail row. Chunks and deltas first pass liveTurnLayout(), which turns
 * them away when no turn row is alive. A changed row goes through updateRowHeight(), which
 * measures it or falls back on known heights, remembers the result and hands it to the list.
 * finishTurn() drops the bubble and the pointers to the row, and setClosing(true) stops further
 * stream input.
 */
#include "ChartLiveTurnView.h"

#include "ChartBubbleBuilder.h"
#include "ChartBubbleFits.h"
#include "ChartFlowReply.h"
#include "ChartReplySegments.h"
#include "ChartRowReservations.h"
#include "ChartStreamTranscript.h"

#include <agent/chatpane/ChartSessionVirtualList.h>

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The segment kind of a reply of the model.
constexpr int ReplyKind = 4;

// Texts are looked up in the "ChartSessionPane" context, so a translation filed under this class's
// own name is not found.
QString paneTr(const char *text)
{
    return QCoreApplication::translate("ChartSessionPane", text);
}

// Expects text without leading blanks, since the tag must be its very first characters. Case is
// ignored: "[speak]" matches "[Speak]".
bool startsWithTag(const QString &trimmed, const char *tag)
{
    return trimmed.startsWith(QLatin1String(tag), Qt::CaseInsensitive);
}

// The reply's text as its bubble shows it, not in the monospace of reasoning and control lines.
QTextCharFormat replyTextFormat()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(14);
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(QColor(0x22, 0x22, 0x22));
    return format;
}

// The selectors match the object names set in ensureStreamingBubble(); a widget renamed there
// loses its style.
const char kStreamingStyle[] =
    "QFrame#ChartSessionStreamingBubble { background: #f6f7f9; border: 1px dashed #d0d5dd; border-radius: 8px; }"
    "QLabel#ChartSessionThinkingLabel { color: #666; font-size: 13px; background: transparent; }"
    "QPlainTextEdit#ChartSessionStreamingBody { background: transparent; border: none; font-size: 12px; font-family: "
    "Consolas, 'Courier New', monospace; color: #444; selection-background-color: #0078d7; selection-color: #ffffff; }"
    "QPlainTextEdit#ChartSessionStreamingBody QScrollBar:vertical { width: 0px; height: 0px; margin: 0; background: "
    "transparent; border: none; }QPlainTextEdit#ChartSessionStreamingBody QScrollBar::handle:vertical { background: "
    "transparent; min-height: 0; }";

} // namespace

// The pane owns this view and the view owns the reservations, both as Qt parents. The list is kept
// as a plain pointer, so it must stay alive for as long as the view may call it.
ChartLiveTurnView::ChartLiveTurnView(ChartSessionVirtualList *list, QWidget *pane)
    : QObject(pane), m_list(list), m_pane(pane), m_reservations(new ChartRowReservations(this))
{
    if (m_list)
        connect(m_list, &ChartSessionVirtualList::viewportGeometryChanged, this, &ChartLiveTurnView::relayoutForWidth);
    // A child that goes (a card deleted, a bubble rebuilt) shrinks its row. The list hears of it on the
    // next pass: a row that is being deleted itself loses its children before it is gone.
    connect(m_reservations, &ChartRowReservations::rowTotalShrunk, this, [this](QWidget *row) {
        // The row may be deleted before the timer fires, which turns the guard null. With the view
        // as context, the timer's call is dropped if the view goes first.
        QPointer<QWidget> guard(row);
        QTimer::singleShot(0, this, [this, guard] {
            if (guard)
                applyReservedTotal(guard);
        });
    });
}

void ChartLiveTurnView::setClosing(bool closing)
{
    // Set before the clear, so that a height update set off by the clear would stop at this flag
    // in applyReservedTotal().
    m_closing = closing;
    // Once the pane shuts down, the widgets going away no longer touch the rows.
    if (closing)
        m_reservations->clear();
}

void ChartLiveTurnView::releaseReservedHeight(QObject *child)
{
    if (!m_closing)
        m_reservations->releaseChild(child);
}

void ChartLiveTurnView::releaseReservedHeightsUnder(QWidget *widget)
{
    if (!m_closing)
        m_reservations->releaseChildrenUnder(widget);
}

void ChartLiveTurnView::applyReservedTotal(QWidget *row)
{
    if (m_closing || !m_list || !m_list->containsRowWidget(row))
        return;
    // Read now and not when the signal came, so children that went together are counted in one
    // total. A total of zero leaves the row's height as it is.
    const int total = m_reservations->rowTotal(row);
    if (total <= 0)
        return;
    rememberRowHeight(row, total);
    m_list->updateRowHeight(row, total, true);
}

// A row released by the list goes from the table with its widget: a new row at its address starts afresh.
void ChartLiveTurnView::rememberRowHeight(QWidget *row, int height)
{
    // Connects only at the row's first height; otherwise each update would add another handler.
    // The handler uses the pointer merely as a key, because the row is already being destroyed by
    // then.
    if (!m_rowHeights.contains(row))
        connect(row, &QObject::destroyed, this, [this, row] { m_rowHeights.remove(row); });
    m_rowHeights.insert(row, height);
}

void ChartLiveTurnView::relayoutForWidth()
{
    // A geometry change that leaves the usable width alone, such as a new height, needs no refit.
    // The start value of -1 lets the first call through.
    if (!m_list || m_list->usableWidth() == m_lastListWidth)
        return;
    m_lastListWidth = m_list->usableWidth();
    // Heights reserved at the old width no longer hold; the rows in view reserve theirs again.
    m_reservations->clear();
    const int budget = widthBudget();
    for (QWidget *row : m_list->rowWidgetsExceptTail()) {
        // Rows out of view are skipped, but the live turn's row is refitted even when it is
        // parked, as its cards may still grow.
        if (row != m_turnContainer && !m_list->isRowMaterialized(row))
            continue;
        ChartBubbleBuilder::relayoutBubbleTree(row, budget);
        updateRowHeight(row);
    }
}

int ChartLiveTurnView::widthBudget() const
{
    return ChartBubbleFits::widthBudget(m_list);
}

QWidget *ChartLiveTurnView::beginTurn(const ChatMessageNode &userNode, int nodeIndex)
{
    // Must come first: the last turn's spoken text and question would otherwise still filter out
    // deltas of this one.
    resetStreamState();
    QWidget *turn = ChartBubbleBuilder::newTurnRow(m_list ? m_list->newRowShell() : nullptr);
    // The cast is unchecked, so newTurnRow() has to give the row a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(turn->layout());
    ChartBubbleBuilder::buildUserBubble(userNode, nodeIndex, turn, layout, widthBudget());
    m_turnContainer = turn;
    m_turnLayout = layout;
    // Without this the first card of the new turn would land in the host of the previous row.
    m_assistantHost = nullptr;
    m_assistantHostLayout = nullptr;
    if (m_list) {
        // The row has to be in the list before updateRowHeight() asks the list about it, hence a
        // plain measurement here and the reservations right after.
        m_list->appendRow(turn, ChartBubbleFits::contentHeight(turn));
        updateRowHeight(turn);
    }
    return turn;
}

void ChartLiveTurnView::finishTurn()
{
    // The last fit has to happen while m_turnContainer still names the row. Once the pointers are
    // cleared, liveTurnLayout() fails and late chunks are dropped, while the row itself stays in
    // the list.
    if (m_turnContainer)
        updateRowHeight(m_turnContainer);
    dropThinkingRow();
    m_turnContainer = nullptr;
    m_turnLayout = nullptr;
    m_assistantHost = nullptr;
    m_assistantHostLayout = nullptr;
}

// Call this before using m_turnLayout. The guarded m_turnContainer turns null when its row is
// deleted, but the layout is a plain pointer that would go on pointing at freed memory, so it is
// cleared here.
bool ChartLiveTurnView::liveTurnLayout()
{
    if (!m_turnContainer) {
        m_turnLayout = nullptr;
        return false;
    }
    if (!m_turnLayout)
        m_turnLayout = qobject_cast<QVBoxLayout *>(m_turnContainer->layout());
    return m_turnLayout != nullptr;
}

void ChartLiveTurnView::onAgentStreamChunk(const QString &text)
{
    if (m_closing || QCoreApplication::closingDown())
        return;
    const QString t = text.trimmed();
    // These four tags get through even when the agent is not busy; tool calls, plan progress and
    // other lines are dropped then.
    const bool isCard = startsWithTag(t, "[Speak]") || startsWithTag(t, "[AI/AskUser]")
        || startsWithTag(t, "[AI/PlcTarget]") || startsWithTag(t, "[AI/RequirementReview]");
    if (!isBusy() && !isCard)
        return;
    if (!liveTurnLayout())
        return;
    if (startsWithTag(t, "[AI/AskUser]")) {
        const QString payload = tagPayload(text, QStringLiteral("AI/AskUser"));
        if (payload.isEmpty())
            return;
        // Kept with its whitespace collapsed, so that onAgentAssistantStreamDelta() can skip a
        // delta that repeats the question.
        m_lastAskUserText = payload.simplified();
        appendTurnSegment(6, paneTr("Question"), payload);
    } else if (startsWithTag(t, "[AI/PlcTarget]")) {
        const QString payload = tagPayload(text, QStringLiteral("AI/PlcTarget"));
        if (!payload.isEmpty())
            appendTurnSegment(7, paneTr("Target PLC"), payload);
    } else if (startsWithTag(t, "[AI/RequirementReview]")) {
        const QString payload = tagPayload(text, QStringLiteral("AI/RequirementReview"));
        if (!payload.isEmpty())
            appendTurnSegment(8, paneTr("Requirement coverage"), payload);
    } else if (startsWithTag(t, "[Speak]")) {
        const QString payload = tagPayload(text, QStringLiteral("Speak"));
        if (payload.isEmpty())
            return;
        m_lastSpeakText = payload.simplified();
        // The transcript needs the text too: appendTranscriptLine() copies the transcript's value
        // back into m_lastSpeakText, so the next control line would otherwise bring back an older
        // one.
        m_transcript.setLastSpeakText(m_lastSpeakText);
        appendTurnSegment(ReplyKind, paneTr("Reply"), payload);
        setStreamCaption(paneTr("Generating reply…"));
    } else if (startsWithTag(t, "[PlanProgress]")) {
        const QString payload = tagPayload(text, QStringLiteral("PlanProgress"));
        if (payload.isEmpty())
            return;
        // May fail to make a bubble, for instance while the list has too little height, so the
        // edit is tested before use.
        ensureStreamingBubble();
        if (!m_streamingEdit)
            return;
        setStreamCaption(paneTr("Working…"));
        const bool hasText = !m_streamingEdit->document()->isEmpty();
        appendStreamDelta((hasText ? QStringLiteral("\n· ") : QStringLiteral("· ")) + payload);
    } else if (startsWithTag(t, "[Tool/")) {
        const int close = t.indexOf(QLatin1Char(']'));
        // The tag's prefix has six characters, so the name starts at index 6 and must not be
        // empty. For "[Tool/read] ok" the bracket is at 10: the name is "read" and the result
        // "ok". Without a closing bracket the index is -1 and the chunk is dropped.
        if (close > 6)
            appendToolCard(t.mid(6, close - 6).trimmed(), t.mid(close + 1).trimmed());
    } else {
        appendTranscriptLine(text);
    }
}

void ChartLiveTurnView::appendToolCard(const QString &toolName, const QString &result)
{
    // The agent's own speech and questions have cards of their own.
    if (toolName.isEmpty() || toolName == QLatin1String("speak") || toolName == QLatin1String("finish")
        || toolName == QLatin1String("ask_user"))
        return;
    // The lookup is optional; without one the card gets empty arguments.
    appendSegments(toolCallSegments(toolName, m_toolArguments ? m_toolArguments(toolName) : QString(), result));
}

void ChartLiveTurnView::appendTranscriptLine(const QString &text)
{
    const QString line = m_transcript.renderStreamTranscriptLine(text);
    // A speak tool call names the reply that a later thinking line may repeat.
    m_lastSpeakText = m_transcript.lastSpeakText();
    if (line.isEmpty())
        return;
    ensureStreamingBubble();
    if (!m_streamingEdit)
        return;
    appendStreamDelta(m_streamingEdit->document()->isEmpty() ? line : QLatin1Char('\n') + line);
    if (text.contains(QLatin1String("[PlannerPlan]"), Qt::CaseInsensitive) || line.startsWith(paneTr("Plan")))
        setStreamCaption(paneTr("Generating reply…"));
}

void ChartLiveTurnView::onAgentAssistantStreamDelta(const QString &delta, bool reasoning)
{
    if (m_closing || QCoreApplication::closingDown())
        return;
    if (!isBusy() || delta.isEmpty() || !liveTurnLayout())
        return;
    // Tests this one delta, not the text gathered so far. An empty remembered text is left out, so
    // nothing is filtered before the first question or reply.
    if ((!m_lastAskUserText.isEmpty() && ChartTranscriptText::nearDuplicate(delta, m_lastAskUserText))
        || (!m_lastSpeakText.isEmpty() && ChartTranscriptText::nearDuplicate(delta, m_lastSpeakText)))
        return;
    ensureStreamingBubble();
    if (!m_streamingEdit)
        return;
    const StreamRun run = reasoning ? StreamRun::Reasoning : StreamRun::Reply;
    setStreamCaption(reasoning ? paneTr("Think…") : paneTr("Generating reply…"));
    // Only a change of kind writes a separator. Reasoning "a", "b" and then reply "c" gives
    // "[Thinking] ab" and, on the next line, "c"; the first run of a turn gets no line break
    // before it.
    if (m_streamRun != run) {
        if (m_streamRun != StreamRun::None)
            appendStreamDelta(QStringLiteral("\n"));
        if (reasoning)
            appendStreamDelta(QStringLiteral("[Thinking] "));
        m_streamRun = run;
    }
    appendStreamDelta(delta, reasoning ? QTextCharFormat() : replyTextFormat());
}

void ChartLiveTurnView::appendStreamDelta(const QString &text, const QTextCharFormat &format)
{
    if (text.isEmpty() || !m_streamingEdit)
        return;
    m_streamStarted = true;
    QPlainTextEdit *body = m_streamingEdit;
    QScrollBar *bar = body->verticalScrollBar();
    // Whether the view follows is decided before the insert, because new text raises the bar's
    // maximum and would make a reader at the end look scrolled up. A bar without range means that
    // all the text is visible.
    bool nearEnd = true;
    int pad = 0;
    if (bar->maximum() >= 1) {
        QTextDocument *document = body->document();
        int emptyBlocks = 0;
        // An empty document still has one empty block, which is not a trailing blank line and must
        // not be counted.
        if (document->blockCount() > 1) {
            for (QTextBlock block = document->lastBlock(); block.isValid() && block.text().isEmpty();
                 block = block.previous())
                ++emptyBlocks;
        }
        pad = qMax(body->fontMetrics().lineSpacing(), 1) * emptyBlocks;
        // Without trailing blank lines the tolerance is max(0 + 4, 8) = 8: with a maximum of 100,
        // a value of 92 still counts as the end and 91 does not. Trailing blank lines widen it.
        nearEnd = qMax(pad + 4, 8) >= bar->maximum() - bar->value();
    }
    QString insert = text;
    QTextDocument *document = body->document();
    // The body already stands at the start of an empty line, so leading line breaks would only add
    // blank ones. "abc" with a line break, followed by a delta of a line break and "def", gives
    // two lines. A delta of nothing but breaks ends here, without a signal.
    if (!document->isEmpty() && document->lastBlock().text().isEmpty()) {
        while (insert.startsWith(QLatin1Char('\n')) || insert.startsWith(QLatin1Char('\r')))
            insert.remove(0, 1);
        if (insert.isEmpty())
            return;
    }
    // A cursor of its own can write although the edit is read-only for the user, and it does not
    // replace the edit's caret or selection.
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(insert, format);
    if (!document->isEmpty() && body->isHidden())
        body->show();
    // Scrolls at once and again on the next pass of the event loop, since the bar's range can
    // still change when a body that was just shown gets its layout.
    if (nearEnd && !m_userScrolling) {
        scrollBodyToEnd();
        QPointer<QPlainTextEdit> guard(body);
        QTimer::singleShot(0, this, [this, guard] {
            if (guard)
                scrollBodyToEnd();
        });
    }
    emit streamTextAppended();
}

void ChartLiveTurnView::setUserScrolling(bool scrolling)
{
    m_userScrolling = scrolling;
    if (!scrolling)
        scrollBodyToEnd();
}

void ChartLiveTurnView::scrollBodyToEnd()
{
    if (!m_streamingEdit)
        return;
    QScrollBar *bar = m_streamingEdit->verticalScrollBar();
    bar->setValue(qMax(0, bar->maximum()));
}

void ChartLiveTurnView::ensureStreamingBubble()
{
    if (!liveTurnLayout())
        return;
    // The height is chosen once and then kept: a third of the viewport, but at least 28. A
    // viewport of 600 gives 200, one of 60 gives 28 instead of 20. Below 40 no bubble is made and
    // the next call tries again, so callers must check m_streamingEdit.
    if (m_thinkingRowHeight < 1) {
        int height = m_list && m_list->viewport() ? m_list->viewport()->height() : 0;
        if (height <= 0 && m_pane)
            height = m_pane->height();
        if (height < 40)
            return;
        m_thinkingRowHeight = qMax(height / 3, 28);
    }
    if (!m_list)
        return;
    // A bubble that is still there is reused with its text; it is only shown again, its animation
    // restarted and its row checked.
    if (m_thinkingWidget && m_streamingEdit) {
        m_thinkingWidget->show();
        if (auto *icon = m_thinkingWidget->findChild<QLabel *>(QStringLiteral("ChartSessionStreamingWaitIcon"))) {
            if (icon->movie())
                icon->movie()->start();
        }
        placeThinkingRow();
        return;
    }
    // Made without a parent; placeThinkingRow() gives it one by adding it to the tail row's
    // layout.
    auto *bubble = new QFrame;
    bubble->setObjectName(QStringLiteral("ChartSessionStreamingBubble"));
    bubble->setMinimumWidth(0);
    bubble->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bubble->setStyleSheet(QLatin1String(kStreamingStyle));
    auto *layout = new QVBoxLayout(bubble);
    layout->setContentsMargins(10, 6, 10, 0);
    layout->setSpacing(4);
    auto *header = new QWidget(bubble);
    header->setObjectName(QStringLiteral("ChartSessionStreamingHeader"));
    header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(6);
    auto *caption = new QLabel(paneTr("Think"), header);
    // setStreamCaption() finds the label by this name.
    caption->setObjectName(QStringLiteral("ChartSessionThinkingLabel"));
    caption->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto *icon = new QLabel(header);
    icon->setObjectName(QStringLiteral("ChartSessionStreamingWaitIcon"));
    icon->setFixedSize(16, 16);
    icon->setScaledContents(true);
    // The label does not own a movie it is given, so the icon is made its parent and both go
    // together.
    auto *movie = new QMovie(QStringLiteral(":/ambrel/images/waiting.gif"), QByteArray(), icon);
    icon->setMovie(movie);
    movie->start();
    headerLayout->addWidget(caption, 0, Qt::AlignLeft | Qt::AlignTop);
    headerLayout->addWidget(icon, 0, Qt::AlignCenter | Qt::AlignTop);
    headerLayout->addStretch();
    layout->addWidget(header, 0, Qt::AlignTop);
    auto *body = new QPlainTextEdit(bubble);
    body->setObjectName(QStringLiteral("ChartSessionStreamingBody"));
    body->setReadOnly(true);
    body->setFrameShape(QFrame::NoFrame);
    body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    body->setMinimumHeight(0);
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QFont font(QStringLiteral("Consolas"));
    font.setPixelSize(12);
    body->setFont(font);
    body->document()->setDefaultFont(font);
    body->document()->setDocumentMargin(0);
    body->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    body->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    body->setCenterOnScroll(false);
    body->setFocusPolicy(Qt::ClickFocus);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Stays hidden until appendStreamDelta() has text for it, so the bubble starts with its header
    // alone.
    body->hide();
    layout->addWidget(body, 100);
    // Takes the free space while the body is hidden, which keeps the header at the top. Once
    // shown, the body's factor of 100 outweighs this 1.
    layout->addStretch(1);
    const bool first = !m_thinkingWidget;
    m_thinkingWidget = bubble;
    m_streamingEdit = body;
    placeThinkingRow();
    if (first && m_list)
        m_list->scheduleRefresh();
}

void ChartLiveTurnView::placeThinkingRow()
{
    if (!m_thinkingWidget || m_thinkingRowHeight <= 0 || !m_list)
        return;
    // The bubble's own limits are lifted so that it fills the row; the fixed height belongs to the
    // row around it.
    m_thinkingWidget->setMinimumHeight(0);
    m_thinkingWidget->setMaximumHeight(16777215);
    m_thinkingWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QWidget *tail = m_list->tailWidget();
    const bool placed = tail && tail->objectName() == QLatin1String("ChartSessionThinkingRow")
        && m_thinkingWidget->parentWidget() == tail;
    if (!placed) {
        // If the bubble itself is the tail it is taken out and not removed, because it goes into
        // the new row below. Any other tail gives way to the thinking row.
        if (tail == m_thinkingWidget)
            m_list->takeTailWidget();
        else if (tail)
            m_list->removeTailRow();
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("ChartSessionThinkingRow"));
        row->setMinimumWidth(0);
        row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        auto *layout = new QVBoxLayout(row);
        layout->setContentsMargins(10, 0, 24, 0);
        layout->setSpacing(0);
        // Makes the row the bubble's parent, which is what the test for "placed" looks for on the
        // next call.
        layout->addWidget(m_thinkingWidget);
        m_list->setTailWidget(row, m_thinkingRowHeight);
        tail = row;
    }
    tail->setFixedHeight(m_thinkingRowHeight);
    m_list->updateRowHeight(tail, m_thinkingRowHeight, true);
}

void ChartLiveTurnView::ensureAssistantHost()
{
    if (m_closing || QCoreApplication::closingDown())
        return;
    if (!m_turnContainer) {
        m_turnLayout = nullptr;
        m_assistantHostLayout = nullptr;
        return;
    }
    if (!liveTurnLayout() || m_assistantHost)
        return;
    auto *host = new QWidget(m_turnContainer);
    // reserveRowChildren() recognises the wrap by this name and then counts its cards one by one.
    host->setObjectName(QStringLiteral("ChartSessionLiveFormalWrap"));
    host->setMinimumWidth(0);
    host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_assistantHostLayout = new QVBoxLayout(host);
    m_assistantHostLayout->setContentsMargins(0, 2, 0, 4);
    m_assistantHostLayout->setSpacing(8);
    m_assistantHostLayout->setAlignment(Qt::AlignTop);
    m_turnLayout->addWidget(host);
    m_assistantHost = host;
}

void ChartLiveTurnView::discardAssistantHost()
{
    // The fields are cleared first and the widget is held by a local guard, so a card that arrives
    // from here on opens a new host.
    QPointer<QWidget> host = m_assistantHost;
    m_assistantHost = nullptr;
    m_assistantHostLayout = nullptr;
    if (!host)
        return;
    if (m_turnLayout)
        m_turnLayout->removeWidget(host);
    // deleteLater() only takes effect in the event loop. The reservations are released and the
    // host is hidden now, so that the fit below no longer counts its cards.
    releaseReservedHeightsUnder(host);
    host->hide();
    host->deleteLater();
    if (m_turnContainer)
        updateRowHeight(m_turnContainer);
}

void ChartLiveTurnView::settleAssistantHost()
{
    m_assistantHost = nullptr;
    m_assistantHostLayout = nullptr;
}

bool ChartLiveTurnView::readyAssistantHost()
{
    if (m_closing || QCoreApplication::closingDown() || !liveTurnLayout())
        return false;
    // A live row that the list does not hold is appended again; the callers fit its height once
    // their card is in.
    if (m_list && !m_list->containsRowWidget(m_turnContainer))
        m_list->appendRow(m_turnContainer, -1);
    ensureAssistantHost();
    return m_assistantHost;
}

void ChartLiveTurnView::appendTurnSegment(int kind, const QString &tag, const QString &text)
{
    if (text.trimmed().isEmpty() || !readyAssistantHost())
        return;
    // Three ways in order: the pane's card builder, flow pieces for replies, then a plain bubble.
    // A builder must return false only if it added nothing, or the segment would show twice.
    if (m_cardBuilder && m_cardBuilder(kind, text.trimmed(), m_assistantHost, m_assistantHostLayout)) {
        updateRowHeight(m_turnContainer);
        return;
    }
    if (kind == ReplyKind
        && ChartFlowReply::addPieces(m_assistantHost, m_assistantHostLayout, text.trimmed(), widthBudget(),
                                     ChartFlowReply::cardWidthFor(m_list ? m_list->viewport() : nullptr),
                                     [this](const QString &path) { emit flowNodeActivated(path); })) {
        refitTurnRow();
        return;
    }
    ChatReplySegment segment;
    segment.kind = quint32(kind);
    segment.caption = tag;
    segment.body = text.trimmed();
    appendSegments({segment});
}

void ChartLiveTurnView::appendSegments(const QVector<ChatReplySegment> &segments)
{
    if (segments.isEmpty() || !readyAssistantHost())
        return;
    ChartBubbleBuilder::buildAssistantBubble(segments, false, m_assistantHost, m_assistantHostLayout, widthBudget());
    refitTurnRow();
}

void ChartLiveTurnView::refitTurnRow()
{
    // This first fit gives the row a height for the current pass; the deferred one corrects it,
    // unless the turn has ended by then and m_turnContainer is null.
    updateRowHeight(m_turnContainer);
    // The new widgets show on the next turn of the event loop; only then do they count in the row's height.
    QTimer::singleShot(0, this, [this] {
        if (m_turnContainer)
            updateRowHeight(m_turnContainer);
    });
}

void ChartLiveTurnView::setStreamCaption(const QString &caption)
{
    // Changes only a bubble that is open. A [Speak] chunk does not make one, so its caption has no
    // effect when none is there.
    if (!m_thinkingWidget)
        return;
    if (auto *label = m_thinkingWidget->findChild<QLabel *>(QStringLiteral("ChartSessionThinkingLabel")))
        label->setText(caption);
}

void ChartLiveTurnView::resetStreamState()
{
    m_lastSpeakText.clear();
    m_lastAskUserText.clear();
    m_transcript.reset();
    m_streamStarted = false;
    m_streamRun = StreamRun::None;
    m_userScrolling = false;
}

void ChartLiveTurnView::dropThinkingRow()
{
    // The tail may hold some other widget, so it is removed only if it is the thinking row.
    if (m_list && m_list->tailWidget()
        && m_list->tailWidget()->objectName() == QLatin1String("ChartSessionThinkingRow"))
        m_list->removeTailRow();
    // Cleared here instead of waiting for the widgets' deletion, so the next
    // ensureStreamingBubble() builds a new bubble and does not take up the old one.
    m_thinkingWidget = nullptr;
    m_streamingEdit = nullptr;
    resetStreamState();
}

void ChartLiveTurnView::updateRowHeight(QWidget *row)
{
    if (!row || !m_list)
        return;
    // A height the list does not know counts as 48, and the remembered one never as less than 40.
    const int stored = m_list->rowHeightOf(row) > 0 ? m_list->rowHeightOf(row) : 48;
    const int cached = qMax(m_rowHeights.value(row, 40), 40);
    int height;
    // A hidden or parked row is not measured. Its reservations decide, or else the larger of the
    // known heights: stored 120 and cached 90 give 120, while a stored 44 is below 48 and leaves a
    // cached 60 in force.
    if (row->isHidden() || !m_list->isRowMaterialized(row)) {
        if (m_reservations->hasReservations(row))
            height = m_reservations->rowTotal(row);
        else
            height = stored >= 48 ? qMax(cached, stored) : cached;
    } else {
        // Lifts limits left from an earlier fit, which could otherwise hold the row at its old
        // height.
        row->setMinimumHeight(0);
        row->setMaximumHeight(16777215);
        int content = qobject_cast<QVBoxLayout *>(row->layout()) ? reserveRowChildren(row)
                                                                : ChartBubbleFits::contentHeight(row);
        // So small a result means that there was nothing to measure, as when reserveRowChildren()
        // returns 0. A content of 0 with 130 cached keeps 130; a content of 25 is raised to 40.
        if (content < 8)
            content = cached;
        height = qMax(content, 40);
    }
    rememberRowHeight(row, height);
    m_list->updateRowHeight(row, height, true);
}

int ChartLiveTurnView::reserveRowChildren(QWidget *row)
{
    // While closing, the row is only measured, so no reservation is made after setClosing() has
    // cleared them.
    if (m_closing)
        return ChartBubbleFits::contentHeight(row);
    QSet<QObject *> shown;
    const auto reserve = [this, row, &shown](const ChartBubbleFits::MeasuredItem &item) {
        if (!item.widget)
            return;
        m_reservations->reserveChildHeight(item.widget, row, item.height);
        shown.insert(item.widget);
    };
    for (const ChartBubbleFits::MeasuredItem &item : ChartBubbleFits::measuredItems(row)) {
        // The cards of the turn's reply wrap count one by one, spaced as the wrap spaces them.
        if (item.widget && item.widget->objectName() == QLatin1String("ChartSessionLiveFormalWrap")) {
            const QVector<ChartBubbleFits::MeasuredItem> inner = ChartBubbleFits::measuredItems(item.widget);
            if (!inner.isEmpty()) {
                for (const ChartBubbleFits::MeasuredItem &card : inner)
                    reserve(card);
                // The wrap itself is not reserved when its cards are, or their height would count
                // twice. A wrap without measured cards falls through and counts as one item.
                continue;
            }
        }
        reserve(item);
    }
    // Has to follow the loop, when the set is complete. It also drops a wrap that was reserved
    // while empty and whose cards now count instead of it.
    for (QObject *child : m_reservations->childrenOf(row)) {
        if (!shown.contains(child))
            m_reservations->releaseChild(child);
    }
    return m_reservations->hasReservations(row) ? m_reservations->rowTotal(row) : 0;
}

void ChartLiveTurnView::showModelStatus(const QString &status)
{
    if (m_closing || !isBusy() || status.isEmpty() || !liveTurnLayout())
        return;
    // Only the caption changes and no text is added; the next delta replaces it with its own.
    ensureStreamingBubble();
    setStreamCaption(status);
}

void ChartLiveTurnView::showRetryNotice(const QString &notice)
{
    if (m_closing || !isBusy() || notice.isEmpty() || !liveTurnLayout())
        return;
    ensureStreamingBubble();
    if (!m_streamingEdit)
        return;
    // The notice takes a line of its own and ends with a break, so the next text starts on a fresh
    // line. As the run is reset below, renewed reasoning gets its "[Thinking] " mark again, even
    // if reasoning came before the failure.
    appendStreamDelta((m_streamingEdit->document()->isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("⚠ ")
                      + notice + QLatin1Char('\n'));
    setStreamCaption(paneTr("Retrying…"));
    // The next try's text starts as a reply of its own.
    m_streamRun = StreamRun::None;
}
