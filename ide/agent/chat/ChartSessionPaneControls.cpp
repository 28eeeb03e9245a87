// The pane's small state-driven controls: the revert button of a user bubble,
// the Tool Test send while a reply runs, and the folded reasoning of a reply.
#include "ChartSessionPane.h"

#include "ChartLiveTurnView.h"
#include "ChartThoughtBlock.h"
#include "ChartToolTestInput.h"

#include <agent/chatpane/ChartSessionVirtualList.h>

#include <QFrame>
#include <QToolButton>
#include <QVBoxLayout>

bool ChartSessionPane::sendsToolTestCommand() const
{
    return isToolTestMode() && m_composer && ChartToolTestInput::looksLikeToolCommand(m_composer->toPlainText());
}

void ChartSessionPane::updateUndoButton(QFrame *shell)
{
    auto *undo = shell ? shell->findChild<QToolButton *>(QStringLiteral("ChartUserBubbleUndoBtn")) : nullptr;
    if (!undo)
        return;
    const bool hidden = shell->property("archivedBubble").toBool() || !shell->property("bubbleCollapsed").toBool()
                        || shell->property("inlineEditing").toBool() || isReplyRunning();
    undo->setHidden(hidden);
    if (!hidden)
        undo->raise();
}

void ChartSessionPane::updateUndoButtons()
{
    if (m_closing || !m_list)
        return;
    QList<QWidget *> rows = m_list->rowWidgetsExceptTail();
    if (m_liveTurn->turnContainer() && !rows.contains(m_liveTurn->turnContainer()))
        rows.append(m_liveTurn->turnContainer());
    for (QWidget *row : rows) {
        for (QFrame *shell : row->findChildren<QFrame *>(QStringLiteral("ChartUserShell")))
            updateUndoButton(shell);
    }
}

void ChartSessionPane::addThoughtBlock(QWidget *turn, const QString &reasoning)
{
    if (!turn || reasoning.trimmed().isEmpty())
        return;
    auto *block = new ChartThoughtBlock(reasoning.trimmed(), false, turn);
    static_cast<QVBoxLayout *>(turn->layout())->addWidget(block);
    block->show();
    const int budget = m_liveTurn->widthBudget();
    layoutThoughtBlock(block, budget, budget);
    QPointer<QWidget> row(turn);
    connect(block, &ChartThoughtBlock::expandedChanged, this, [this, row] {
        if (!row || m_closing)
            return;
        m_liveTurn->updateRowHeight(row);
        scrollToBottomIfFollowing();
    });
}
