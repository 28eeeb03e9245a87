// Editing a sent message in its bubble and sending it again. The edit is a
// draft of the bubble only: the session keeps the message as it was sent,
// and a send of the edited text is a new message of the chat.
#include "ChartSessionPane.h"

#include "ChartBubbleBuilder.h"
#include "ChartBubbleFits.h"
#include "ChartComposerImageStrip.h"
#include "ChartLiveTurnView.h"
#include "ChartPathTokens.h"
#include "ChartToolTestInput.h"

#include <agent/chatpane/ChartSessionVirtualList.h>
#include <agent/runtime/AgentChart.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Turns a sent bubble into an editor and back, and routes mouse, key and focus events of the
// bubbles to that. wireBubbleEditing installs the pane as event filter, the filters call
// beginInlineEdit or endInlineEdit, and resendFromBubble or takeUpUserMessage carries the text on
// to the composer. One edit is open at a time, held in m_inlineEditShell and m_inlineEditor, while
// the shell's properties keep its state: inlineEditing, the inlineEditBackup for a cancel, and
// chartUserText as the text that is sent.
constexpr int revealMargin = 48;
constexpr int editorInset = 48;

// Climbs from the widget that got the event, often a child such as the editor's viewport, and
// stops at the bubble's shell so that it never finds an editor outside it.
QPlainTextEdit *shellEditorOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->objectName() == QLatin1String("ChartUserShellEditor"))
            return qobject_cast<QPlainTextEdit *>(w);
        if (w->objectName() == QLatin1String("ChartUserShell"))
            break;
    }
    return nullptr;
}

// Buttons and pictures of a bubble act on their own.
bool isBubbleControl(QWidget *widget, QWidget *shell)
{
    for (QWidget *w = widget; w && w != shell; w = w->parentWidget()) {
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<ChartComposerImageStrip *>(w)
            || w->objectName() == QLatin1String("ChartComposerImageThumb")
            || w->objectName() == QLatin1String("ChartUserBubbleImageStrip"))
            return true;
    }
    return false;
}

bool isInside(const QWidget *widget, const QWidget *container)
{
    // The equality test is needed because isAncestorOf is false for the widget itself.
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

} // namespace

QFrame *ChartSessionPane::inlineEditShell() const
{
    return m_inlineEditShell;
}

void ChartSessionPane::wireBubbleEditing(QFrame *shell)
{
    if (!shell)
        return;
    shell->installEventFilter(this);
    // Mouse events go to the innermost widget, so a filter on the shell alone would miss them.
    // Widgets added to the bubble after this call are not covered.
    for (QWidget *widget : shell->findChildren<QWidget *>())
        widget->installEventFilter(this);
    QPointer<QFrame> target(shell);
    if (auto *send = shell->findChild<QToolButton *>(QStringLiteral("ChartUserBubbleSendBtn"))) {
        connect(send, &QToolButton::clicked, this, [this, target] {
            if (target)
                resendFromBubble(target);
        });
    }
    if (auto *editor = shell->findChild<QPlainTextEdit *>(QStringLiteral("ChartUserShellEditor"))) {
        connect(editor, &QPlainTextEdit::textChanged, this, [this, target, editor] {
            // Text set by code outside an edit must not resize the row.
            if (!target || !target->property("inlineEditing").toBool())
                return;
            // The width never drops below 40: a budget of 600 gives 552, a budget of 80 would give
            // 32 and becomes 40.
            ChartBubbleFits::fitPlainEditor(editor, qMax(m_liveTurn->widthBudget() - editorInset, 40));
            refitBubbleRow(target);
        });
    }
}

void ChartSessionPane::refitBubbleRow(QFrame *shell)
{
    if (shell && !m_closing)
        m_liveTurn->updateRowHeight(shell->parentWidget());
}

void ChartSessionPane::beginInlineEdit(QFrame *shell, QPlainTextEdit *editor)
{
    if (!shell || !editor || editor == m_composer || shell->property("archivedBubble").toBool())
        return;
    if (m_agentChart && m_agentChart->isBusy())
        return;
    // Another bubble's open edit is saved, not dropped, before its pointers are overwritten.
    if (m_inlineEditShell && (m_inlineEditShell != shell || m_inlineEditor != editor))
        endInlineEdit(true);
    if (shell->property("bubbleCollapsed").toBool())
        ChartBubbleBuilder::setUserBubbleCollapsed(shell, false, m_liveTurn->widthBudget());
    // What Escape puts back; taken before the user can type.
    shell->setProperty("inlineEditBackup", stripImageTokens(editor->toPlainText()).trimmed());
    m_inlineEditShell = shell;
    m_inlineEditor = editor;
    editor->setReadOnly(false);
    editor->setFocusPolicy(Qt::StrongFocus);
    editor->setTextInteractionFlags(Qt::TextEditorInteraction);
    shell->setProperty("inlineEditing", true);
    refitBubbleRow(shell);
    m_list->ensureWidgetVisible(shell, revealMargin);
    if (QWidget *top = window())
        top->activateWindow();
    editor->setFocus(Qt::MouseFocusReason);
    QTextCursor cursor = editor->textCursor();
    cursor.clearSelection();
    cursor.movePosition(QTextCursor::End);
    editor->setTextCursor(cursor);
}

void ChartSessionPane::endInlineEdit(bool save)
{
    QFrame *shell = m_inlineEditShell;
    QPlainTextEdit *editor = m_inlineEditor;
    if (m_closingInlineEdit)
        return;
    // Also the ordinary way out when no edit is open, so callers may call this without checking
    // first.
    if (!shell || !editor || editor == m_composer || !shell->property("inlineEditing").toBool()) {
        m_inlineEditShell = nullptr;
        m_inlineEditor = nullptr;
        return;
    }
    // Blocks a nested call while the focus, text and collapse changes below send out events.
    m_closingInlineEdit = true;
    if (isInside(QApplication::focusWidget(), shell))
        QApplication::focusWidget()->clearFocus();
    // Cleared before the text can be put back below, so the textChanged handler ignores that
    // change.
    shell->setProperty("inlineEditing", false);
    editor->setReadOnly(true);
    editor->setFocusPolicy(Qt::ClickFocus);
    editor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (save) {
        // The editor never shows the pictures: they stay with the message.
        const QStringList images = imageTokensIn(shell->property("chartUserText").toString());
        shell->setProperty("chartUserText", appendMissingPathTokens(editor->toPlainText().trimmed(), images));
        setUserNodeText(userNodeIndexOfShell(shell), shell->property("chartUserText").toString());
    } else {
        // A cancel restores just the editor; chartUserText was not touched during the edit.
        editor->setPlainText(shell->property("inlineEditBackup").toString());
    }
    ChartBubbleBuilder::setUserBubbleCollapsed(shell, true, m_liveTurn->widthBudget());
    m_inlineEditShell = nullptr;
    m_inlineEditor = nullptr;
    m_closingInlineEdit = false;
    refitBubbleRow(shell);
}

void ChartSessionPane::resendFromBubble(QFrame *shell)
{
    if (!shell || shell->property("archivedBubble").toBool())
        return;
    if (!sendsToolTestCommand() && isReplyRunning()) {
        confirmStopReply();
        return;
    }
    // Saves the draft first, because the text sent is read from chartUserText and not from the
    // editor.
    if (shell == m_inlineEditShell && shell->property("inlineEditing").toBool())
        endInlineEdit(true);
    const QString text = shell->property("chartUserText").toString().trimmed();
    if (text.isEmpty())
        return;
    // Only a tool command runs beside the reply; any other text would be a second message into the running turn.
    if (isReplyRunning() && !ChartToolTestInput::looksLikeToolCommand(text)) {
        confirmStopReply();
        return;
    }
    setComposerText(text);
    onSendClicked();
}

void ChartSessionPane::takeUpUserMessage(QFrame *shell)
{
    if (!shell || historyLoading || composerLocked || isAgentBusy())
        return;
    // This bubble is already being edited: bring it back into view and keep the draft, without
    // copying anything to the composer.
    if (shell == m_inlineEditShell && m_inlineEditor && shell->property("inlineEditing").toBool()) {
        m_list->ensureWidgetVisible(shell, revealMargin);
        if (QWidget *top = window())
            top->activateWindow();
        m_inlineEditor->setFocus(Qt::MouseFocusReason);
        return;
    }
    // Must come before chartUserText is read, so that an open edit is saved first.
    endInlineEdit(true);
    m_list->ensureWidgetVisible(shell, revealMargin);
    setComposerText(shell->property("chartUserText").toString());
    fitComposerHeight();
    focusComposer();
}

bool ChartSessionPane::filterBubblePress(QWidget *widget, QMouseEvent *press)
{
    // A press in the list outside the bubble being edited saves that edit.
    if (m_inlineEditShell && !m_closingInlineEdit && widget && m_list
        && (widget == m_list->viewport() || m_list->isAncestorOf(widget))) {
        // A press on the bare viewport is resolved to the child under it. Empty space gives null,
        // which counts as outside and saves the edit.
        QWidget *under = widget == m_list->viewport() ? m_list->viewport()->childAt(press->pos()) : widget;
        if (!isInside(under, m_inlineEditShell))
            endInlineEdit(true);
    }
    QFrame *shell = enclosingUserShell(widget);
    if (!shell)
        return false;
    // Returning true swallows the press, so an archived bubble does not react, not even its
    // buttons.
    if (shell->property("archivedBubble").toBool())
        return true;
    // Buttons answer even while busy: the revert says the agent is busy, the send offers to stop the reply.
    if (isBubbleControl(widget, shell))
        return false;
    if (isAgentBusy())
        return true;
    if (isBubbleTextWidget(widget))
        return false;
    QPlainTextEdit *editor = shellEditorOf(widget);
    if (editor && editor->isVisible()) {
        // An editor already open for typing gets the press itself, to place the caret; a read-only
        // one starts the edit and the press ends here.
        if (!editor->isReadOnly())
            return false;
        beginInlineEdit(shell, editor);
        return true;
    }
    takeUpUserMessage(shell);
    return false;
}

bool ChartSessionPane::filterInlineEditInput(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick: {
        // A collapsed bubble opens for editing from its text; a single press only selects.
        QFrame *shell = enclosingUserShell(widget);
        if (!shell || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton || !isBubbleTextWidget(widget))
            return false;
        // The double click is consumed even when the bubble is archived or the agent busy; it just
        // opens nothing.
        if (!shell->property("archivedBubble").toBool() && !isAgentBusy())
            beginInlineEdit(shell, shell->findChild<QPlainTextEdit *>(QStringLiteral("ChartUserShellEditor")));
        return true;
    }
    case QEvent::KeyPress: {
        QFrame *shell = enclosingUserShell(widget);
        if (static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape || watched == m_composer || !shell
            || !qobject_cast<QPlainTextEdit *>(watched) || !shell->property("inlineEditing").toBool())
            return false;
        // Escape drops the draft, unlike the other ways out of an edit here, which save it.
        endInlineEdit(false);
        return true;
    }
    case QEvent::FocusOut: {
        // Save on blur; a box or another window taking the focus for a while does not count.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (!m_inlineEditor || watched != m_inlineEditor || reason == Qt::ActiveWindowFocusReason
            || reason == Qt::PopupFocusReason)
            return false;
        QPointer<QFrame> shell(m_inlineEditShell);
        // Waits one turn of the event loop, until the new focus widget is settled. Focus moving
        // within the same bubble keeps the edit open, and if the edit has ended or passed to
        // another bubble by then, the shell comparison makes this do nothing.
        QTimer::singleShot(0, this, [this, shell] {
            if (shell && shell == m_inlineEditShell && !isInside(QApplication::focusWidget(), shell))
                endInlineEdit(true);
        });
        // The editor still needs the event for its own focus handling.
        return false;
    }
    default:
        return false;
    }
}
